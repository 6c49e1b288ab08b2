/*
 * Keeps the ownership tree: a component enters its owner's list when constructed and leaves it
 * when destroyed, so an owner deletes only what is still alive.
 */
#include "platform/forms/component.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
    if (owner_) {
        owner_->components_.push_back(this);
    }
}

TComponent::~TComponent() {
    componentState_ |= csDestroying;
    // Owned components go first, newest first, as each may refer to older ones.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        // With its owner cleared, the child's destructor skips RemoveComponent, having already
        // been taken off the list.
        c->owner_ = nullptr;
        delete c;
    }
    if (owner_) {
        owner_->RemoveComponent(this);
    }
}

void TComponent::RemoveComponent(TComponent* c) {
    components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
}

void TComponent::SetDesigning(bool designing) {
    if (designing) {
        componentState_ |= csDesigning;
    } else {
        componentState_ &= ~csDesigning;
    }
}
