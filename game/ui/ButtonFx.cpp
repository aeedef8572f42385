#include "game/ui/ButtonFx.h"

#include <cmath>

#include "engine/platform/Time.h"
#include "engine/scene/Object.h"

namespace tw {

void ButtonFx::OnDisable() {
    target = Vec3(1.0f);
    GetObject()->SetLocalScale(Vec3(1.0f));
}

void ButtonFx::Update() {
    Vec3 s = GetObject()->LocalScale();
    if (s == target) return;
    // Exponential approach, time constant 0.04 s, the same at any frame rate.
    float k = Clamp01(1.0f - std::exp(-25.0f * Time::UnscaledDeltaTime));
    Vec3 next = s + (target - s) * k;
    if (glm::length(next - target) < 1e-4f) next = target;
    GetObject()->SetLocalScale(next);
}

}  // namespace tw
