// SPDX-License-Identifier: MIT
#include "platform/core/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent *owner)
{
    if (owner)
        owner->insertComponent(this);
}

TComponent::~TComponent()
{
    destroyComponents();
    if (owner_)
        owner_->removeComponent(this);
}

TComponent *TComponent::findComponent(const QString &name) const
{
    for (TComponent *c : components_)
        if (c->name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TComponent::destroyComponents()
{
    // Last created first: children are created after their parents, so a control goes
    // before the control that holds it. Each destructor takes itself off the list.
    while (!components_.empty())
        delete components_.back();
}

void TComponent::insertComponent(TComponent *component)
{
    component->owner_ = this;
    components_.push_back(component);
}

void TComponent::removeComponent(TComponent *component)
{
    components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
    component->owner_ = nullptr;
}
