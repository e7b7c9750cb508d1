// Small helpers over the shell namespace: a COM pointer, the OLE error, item-ID list pieces
// and the folder object as the disk items hold it.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "FileSys/RefCount.h"
#include "Platform/SysUtils.h"

namespace shell {

// A failing HRESULT of the shell, with the system's text.
GLIMMORA_EXCEPTION(EOleSysError, EOSError);
// Raises EOleSysError when `hr` is a failure code.
void OleCheck(HRESULT hr);

template <class T>
class TComPtr {
public:
    TComPtr() = default;
    explicit TComPtr(T* p, bool addRef = true) : p_(p) {
        if (p_ && addRef) p_->AddRef();
    }
    TComPtr(const TComPtr& o) : TComPtr(o.p_) {}
    TComPtr(TComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~TComPtr() { Reset(); }
    TComPtr& operator=(TComPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void Reset() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For out parameters: releases what is held and hands out the slot.
    T** Put() {
        Reset();
        return &p_;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

private:
    T* p_ = nullptr;
};

// An item-ID list from the shell's allocator, freed on scope exit.
class TPidl {
public:
    TPidl() = default;
    explicit TPidl(LPITEMIDLIST p) : p_(p) {}
    TPidl(const TPidl&) = delete;
    TPidl& operator=(const TPidl&) = delete;
    TPidl(TPidl&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    TPidl& operator=(TPidl&& o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~TPidl() { CoTaskMemFree(p_); }
    LPITEMIDLIST Get() const { return p_; }
    LPITEMIDLIST* Put() {
        CoTaskMemFree(std::exchange(p_, nullptr));
        return &p_;
    }
    LPITEMIDLIST Detach() { return std::exchange(p_, nullptr); }

private:
    LPITEMIDLIST p_ = nullptr;
};

// The folder object of a disk folder, as items hold it (their folder handle and the context of
// their children's ID lists). Made from a parent and a record, it binds on first use: listing a
// folder then costs no binding per sub-folder. A record that cannot be bound gives no folder.
class TShellFolderHandle : public TRefCountedImpl<IRefCounted> {
public:
    explicit TShellFolderHandle(IShellFolder* folder) : folder_(folder), tried_(true) {}
    TShellFolderHandle(IShellFolder* parent, const uint8_t* record);
    IShellFolder* Folder() const;

private:
    mutable std::mutex lock_;
    mutable TComPtr<IShellFolder> folder_;
    TComPtr<IShellFolder> parent_;
    std::vector<uint8_t> record_;
    mutable bool tried_;
};

// The IShellFolder of a folder handle, or null when it is none of ours.
IShellFolder* FolderOf(IRefCounted* handle);

// The record bytes of a list, terminator included.
std::vector<uint8_t> CopyList(const uint8_t* list);
// The first (or last) record of a list alone, with a terminator; empty list for none.
std::vector<uint8_t> FirstRecord(const uint8_t* list);
std::vector<uint8_t> LastRecord(const uint8_t* list);

// The name of a record relative to a folder, by SHGDN flags; empty when the shell refuses.
std::string DisplayName(IShellFolder* folder, const uint8_t* list, SHGDNF flags);

}  // namespace shell
