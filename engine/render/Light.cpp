#include "engine/render/Light.h"

#include "engine/scene/Object.h"

namespace tw {

namespace {
std::vector<Light*>& Registry() {
    static auto* r = new std::vector<Light*>();
    return *r;
}
}  // namespace

const std::vector<Light*>& Light::All() {
    return Registry();
}

void Light::OnEnable() {
    if (slot >= 0) return;
    slot = static_cast<int>(Registry().size());
    Registry().push_back(this);
}

void Light::OnDisable() {
    if (slot < 0) return;
    auto& r = Registry();
    r[static_cast<size_t>(slot)] = r.back();
    r[static_cast<size_t>(slot)]->slot = slot;
    r.pop_back();
    slot = -1;
}

Vec3 Light::Direction() const {
    return glm::normalize(GetObject()->Rotation() * Vec3(0, 0, 1));
}

}  // namespace tw
