#include "game/world/Trampoline.h"

#include <algorithm>

#include "engine/platform/Time.h"
#include "engine/scene/Object.h"

namespace tw {

namespace {
constexpr float Stiffness = 180.0f;
constexpr float Damping = 9.0f;
// Longer frames would make the explicit spring overshoot and blow up.
constexpr float MaxDt = 0.05f;
}  // namespace

void Trampoline::Init(Object* visual) {
    Visual = visual;
    if (visual) visBase = visual->LocalPosition();
}

void Trampoline::Hit(float speed) {
    dipVel += std::clamp(speed, 2.0f, 20.0f) * 0.12f;
}

void Trampoline::Update() {
    Object* visual = Visual.Get();
    if (!visual) return;
    float dt = std::min(Time::DeltaTime, MaxDt);
    dipVel += dt * (-Stiffness * dip - Damping * dipVel);
    dip += dt * dipVel;  // semi-implicit: the new velocity
    visual->SetLocalPosition(visBase + Vec3(0, -dip, 0));
}

}  // namespace tw
