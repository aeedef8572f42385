/*
 * Folds the enabled flag, destruction and the object's active state into one live flag; callbacks
 * fire only when it flips.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Object.h"

namespace tw {

void Component::SetEnabled(bool on) {
    if (enabled == on) return;
    enabled = on;
    RefreshLive();
}

void Component::RefreshLive() {
    bool want = enabled && !destroying && object && object->ActiveInHierarchy();
    if (want == live) return;
    live = want;
    if (live)
        OnEnable();
    else
        OnDisable();
}

}  // namespace tw
