/*
 * Light::All lists the lights enabled at the moment: each passes its slot to the shared
 * EnabledList when enabled and again when disabled.
 */
#include "engine/render/Light.h"

#include "engine/scene/EnabledList.h"
#include "engine/scene/Object.h"

namespace tw {

const std::vector<Light*>& Light::All() {
    return EnabledList<Light>::All();
}

void Light::OnEnable() {
    EnabledList<Light>::Add(this, slot);
}

void Light::OnDisable() {
    EnabledList<Light>::Remove(slot, [](Light* c) -> int& { return c->slot; });
}

Vec3 Light::Direction() const {
    return glm::normalize(GetObject()->Rotation() * Vec3(0, 0, 1));
}

}  // namespace tw
