#pragma once
// Moves its object's kinematic body back and forth along a straight line, on the physics clock,
// so what rests on it is carried.
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"
#include "engine/scene/Ref.h"

namespace tw {

class RigidBody;

class Mover : public Component {
public:
    /// Oscillates about the object's current position: origin + amplitude · sin(t·2π/period +
    /// phase). Periods below 0.1 s are taken as 0.1 s.
    void Init(Vec3 amplitude, float periodSec, float phaseRad);

    float Period() const { return period; }

    void FixedUpdate() override;

private:
    Ref<RigidBody> rb;
    Vec3 origin{0.0f};
    Vec3 amp{0.0f};
    float period = 3.0f;
    float phase = 0.0f;
};

}  // namespace tw
