#pragma once
// A trampoline's bounce parameters (the athlete's bounce reads them) and its bed, which dips
// when hit and springs back.
#include <limits>

#include "engine/scene/Component.h"
#include "engine/scene/Math.h"
#include "engine/scene/Ref.h"

namespace tw {

class Object;

class Trampoline : public Component {
public:
    /// Lowest and highest take-off speed (m/s).
    float MinBounce = 9.0f;
    float MaxBounce = 16.0f;
    /// Extra speed for an active push.
    float Boost = 2.5f;
    /// Fraction of the impact speed returned.
    float Restitution = 0.9f;
    /// Horizontal speed added along +x.
    float Push = 0.0f;
    /// Steer the athlete back over the trampoline's centre.
    bool CenterPull = false;
    /// A safety net: catches instead of scoring.
    bool IsNet = false;
    /// When a number: choose the horizontal speed so the flight lands at this x.
    float TargetX = std::numeric_limits<float>::quiet_NaN();
    /// Height of the landing point above take-off, used with TargetX.
    float TargetRise = 0.0f;
    /// Colour of the sparks on each bounce.
    Color Glow{0.69f, 0.99f, 0.05f, 1.0f};
    /// The bed's visual, moved by the dip; none for a trampoline without one.
    Ref<Object> Visual;

    /// Takes the bed's visual and its rest position.
    void Init(Object* visual);
    /// Kicks the bed down as an impact at this speed does.
    void Hit(float speed);

    /// Current downward displacement of the bed (metres) and its rate.
    float Dip() const { return dip; }
    float DipVelocity() const { return dipVel; }

    void Update() override;

private:
    Vec3 visBase{0.0f};
    float dip = 0.0f;
    float dipVel = 0.0f;
};

}  // namespace tw
