#include "game/ui/ButtonFx.h"

#include <cmath>

#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "game/ui/Pulse.h"

namespace tw {

void ButtonFx::OnDisable() {
    target = press = Vec3(1.0f);
    GetObject()->SetLocalScale(Vec3(1.0f));
}

void ButtonFx::Update() {
    // Settled, the scale is left alone: a pulse (or whoever else) owns it then.
    if (press == target) return;
    // Exponential approach, time constant 0.04 s, the same at any frame rate.
    float k = Clamp01(1.0f - std::exp(-25.0f * Time::UnscaledDeltaTime));
    press += (target - press) * k;
    if (glm::length(press - target) < 1e-4f) press = target;
    const Pulse* pulse = Get<Pulse>();
    GetObject()->SetLocalScale(pulse ? pulse->Swing() * press : press);
}

}  // namespace tw
