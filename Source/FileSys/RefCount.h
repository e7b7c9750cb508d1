// Reference-counted interfaces of the file-system layer and the small intrusive pointer that
// holds them. Counts are atomic: items and metadata records cross between the user-interface
// thread and the loader threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

// The base of every reference-counted interface of the layer.
class IRefCounted {
public:
    virtual void AddRef() noexcept = 0;
    virtual void Release() noexcept = 0;

protected:
    virtual ~IRefCounted() = default;
};

// Implements the counting for one or more interfaces. A new object starts at 0; the first
// TRef that takes it makes it 1. The object deletes itself when the count drops to 0.
template <class... Bases>
class TRefCountedImpl : public Bases... {
public:
    TRefCountedImpl() = default;
    TRefCountedImpl(const TRefCountedImpl&) = delete;
    TRefCountedImpl& operator=(const TRefCountedImpl&) = delete;

    void AddRef() noexcept override { refs_.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept override {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int RefCount() const noexcept { return refs_.load(std::memory_order_relaxed); }

protected:
    ~TRefCountedImpl() override = default;

private:
    std::atomic<int> refs_{0};
};

// An owning pointer to a reference-counted object.
template <class T>
class TRef {
public:
    TRef() noexcept = default;
    TRef(std::nullptr_t) noexcept {}
    TRef(T* p) noexcept : p_(p) {
        if (p_) p_->AddRef();
    }
    TRef(const TRef& o) noexcept : TRef(o.p_) {}
    TRef(TRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    TRef(const TRef<U>& o) noexcept : TRef(o.Get()) {}
    ~TRef() { Reset(); }

    TRef& operator=(TRef o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    void Reset() noexcept {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    T* Get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    friend bool operator==(const TRef& a, const TRef& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const TRef& a, const T* b) noexcept { return a.p_ == b; }
    friend bool operator==(const TRef& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};
