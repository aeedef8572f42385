#pragma once
// Swings its object's kinematic body as a pendulum below a pivot, in the x-y plane, on the
// physics clock (a trapeze).
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"
#include "engine/scene/Ref.h"

namespace tw {

class RigidBody;

class Swinger : public Component {
public:
    /// Swing angle θ = ampDeg · sin(t·2π/period + phase) about the pivot, the body len below
    /// it. Places the body at clock 0 at once. Periods below 0.1 s are taken as 0.1 s.
    void Init(Vec3 pivotPos, float len, float ampDeg, float periodSec, float phaseRad);

    float Period() const { return period; }

    void FixedUpdate() override;

private:
    void Place(double t, bool teleport);

    Ref<RigidBody> rb;
    Vec3 pivot{0.0f};
    float length = 0.0f;
    float amplitude = 0.0f;
    float period = 3.0f;
    float phase = 0.0f;
};

}  // namespace tw
