// The component model: objects, components with owners, comparable delegates and events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/SysUtils.h"

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// Deletes an object and clears the pointer, as FreeAndNil does.
template <class T>
void FreeAndNil(T*& p) {
    T* q = p;
    p = nullptr;
    delete q;
}

// A bound method {object, method} that can be compared, so listener lists can find and remove
// exactly the delegate that was added. Bind<&TFoo::Method>(foo) or Function<&FreeFunction>().
template <class Sig>
class TDelegate;

template <class R, class... A>
class TDelegate<R(A...)> {
public:
    using Thunk = R (*)(void*, A...);

    TDelegate() = default;
    TDelegate(void* object, Thunk code) : object_(object), code_(code) {}

    template <auto Method, class C>
    static TDelegate Bind(C* object) {
        return TDelegate(static_cast<void*>(object),
                         [](void* o, A... a) -> R { return (static_cast<C*>(o)->*Method)(std::forward<A>(a)...); });
    }

    template <auto Function>
    static TDelegate Free() {
        return TDelegate(nullptr, [](void*, A... a) -> R { return Function(std::forward<A>(a)...); });
    }

    R operator()(A... a) const { return code_(object_, std::forward<A>(a)...); }
    explicit operator bool() const { return code_ != nullptr; }
    bool operator==(const TDelegate& o) const { return object_ == o.object_ && code_ == o.code_; }
    bool operator!=(const TDelegate& o) const { return !(*this == o); }
    void* Object() const { return object_; }
    Thunk Code() const { return code_; }

private:
    void* object_ = nullptr;
    Thunk code_ = nullptr;
};

// Events of controls and forms: the sender first. Assign a lambda or a bound method.
using TNotifyEvent = std::function<void(TObject* sender)>;

enum class TOperation { opInsert, opRemove };

// A component with an owner. An owner frees the components it owns, last created first, when it
// is destroyed; components that asked for a free notice are told when this one goes.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    // Set once the component is being torn down (from the moment its parts start to go).
    bool Destroying() const { return destroying_; }
    const std::string& Name() const { return name_; }
    // Virtual: some components follow their name (a tray icon's tip until one is set).
    virtual void SetName(std::string name) { name_ = std::move(name); }
    intptr_t Tag() const { return tag_; }
    void SetTag(intptr_t tag) { tag_ = tag; }

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(static_cast<size_t>(index)); }
    TComponent* FindComponent(std::string_view name) const;

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    // Asks to be told (Notification with opRemove) when `component` is destroyed.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

protected:
    virtual void Notification(TComponent* component, TOperation operation);
    // Frees the owned components now, last created first. Derived destructors that must free
    // their parts before their own teardown call this; the base destructor calls it again.
    void DestroyComponents();

private:
    TComponent* owner_ = nullptr;
    std::string name_;
    intptr_t tag_ = 0;
    bool destroying_ = false;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
};
