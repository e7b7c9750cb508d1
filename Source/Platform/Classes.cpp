/*
 * Keeps an ownership tree of components, where an owner deletes its children newest first, and a
 * two-way list of free-notification partners told with opRemove when either one is destroyed.
 * Insert and remove move a child between owners and raise Notification on the owner.
 */
#include "Platform/Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    destroying_ = true;
    // Tell everyone who asked; they drop their references to this component.
    std::vector<TComponent*> notify;
    // Swapping the list out first lets each partner's RemoveFreeNotification call run without
    // changing the vector being walked.
    notify.swap(freeNotifies_);
    for (TComponent* c : notify) {
        c->RemoveFreeNotification(this);
        c->Notification(this, TOperation::opRemove);
    }
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    // An empty name never matches, not even a component whose name is empty.
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->Name(), name)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    if (component->owner_) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it == components_.end()) return;
    components_.erase(it);
    component->owner_ = nullptr;
    Notification(component, TOperation::opRemove);
}

void TComponent::DestroyComponents() {
    destroying_ = true;
    while (!components_.empty()) {
        TComponent* c = components_.back();
        // Popping and clearing owner_ before delete keeps the child's destructor from calling
        // RemoveComponent back on this owner.
        components_.pop_back();
        c->owner_ = nullptr;
        Notification(c, TOperation::opRemove);
        delete c;
    }
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end()) {
        freeNotifies_.push_back(component);
        // The recursion ends at the third call, which finds the partner already listed.
        component->FreeNotification(this);  // both ways, so either side may go first
    }
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    auto it = std::find(freeNotifies_.begin(), freeNotifies_.end(), component);
    if (it != freeNotifies_.end()) freeNotifies_.erase(it);
}

void TComponent::Notification(TComponent*, TOperation) {}
