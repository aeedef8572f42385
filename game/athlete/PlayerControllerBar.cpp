// Catching a bar, swinging and pumping on it, giant swings and letting go.
#include <cmath>

#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Time.h"
#include "engine/scene/DetMath.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/athlete/PlayerController.h"
#include "game/fx/Fx.h"
#include "game/fx/Sfx.h"
#include "game/progress/Missions.h"
#include "game/progress/ScoreSystem.h"
#include "game/world/Bar.h"

namespace tw {

// Measures in x and y from a point 0.4 up the torso and returns the first bar in list order within
// range, or null.
Bar* PlayerController::NearestBar(float range) const {
    if (!torso) return nullptr;
    Vec3 chest = torso->Position() + torso->Rotation() * Vec3(0, 0.4f, 0);
    for (Bar* b : Bar::All()) {
        Vec3 p = b->GetObject()->Position();
        Vec2 d(p.x - chest.x, p.y - chest.y);
        if (glm::length(d) < range) return b;
    }
    return nullptr;
}

// One hand within GrabRadius is enough, and the search ends there because Grab attaches both.
// Squared distances avoid a root.
void PlayerController::TryGrab() {
    for (Bar* b : Bar::All()) {
        Vec3 p = b->GetObject()->Position();
        for (int s = 0; s < 2; ++s) {
            Vec3 h = HandPos(s);
            Vec2 d(h.x - p.x, h.y - p.y);
            if (glm::dot(d, d) < GrabRadius * GrabRadius) {
                Grab(b);
                return;
            }
        }
    }
}

void PlayerController::Grab(Bar* b) {
    // Reports the flight's trick before the state changes to OnBar.
    ReportTrick(TakeTrick());
    bar = b;
    starAmount = 0;
    state = PlayerState::OnBar;

    const Vec3 p = b->GetObject()->Position();
    RigidBody* rb = b->Rb.Get();
    for (int s = 0; s < 2; ++s) {
        Object* arm = lowerArm[s]->GetObject();
        auto* j = arm->Add<HingeJoint>();
        j->SetAutoConfigureConnectedAnchor(false);
        j->SetAnchor(Vec3(0, -ArmLen, 0));
        j->SetAxis(Vec3(0, 0, 1));
        j->SetEnablePreprocessing(false);
        j->SetUseLimits(false);
        j->SetUseSpring(false);
        // Keeps each arm's own z, so the hinge pulls the hands to the bar only within the plane.
        Vec3 pin(p.x, p.y, lowerArm[s]->Position().z);
        // With a body, the anchor is in the bar's local space and follows its motion; without one
        // it is a fixed world point.
        if (rb) {
            j->SetConnectedBody(rb);
            j->SetConnectedAnchor(rb->GetObject()->InverseTransformPoint(pin));
        } else {
            j->SetConnectedAnchor(pin);
        }
        grabJoints.push_back(j);
    }

    Vec3 c = Com();
    lastSwingAngle = det::Atan2(c.y - p.y, c.x - p.x) * Rad2Deg;
    swingAccum = 0;
    swingStreak = 0;
    swingDir = 0;
    if (Sfx::I) Sfx::I->Grab();
}

void PlayerController::UpdateBar(float dt) {
    strength = 1;
    starAmount = 0;
    Bar* b = bar.Get();
    if (!Held(Ctl::Grab) || !b) {
        ReleaseBar(true);
        return;
    }
    const bool tuck = Held(Ctl::Tuck), arch = Held(Ctl::Arch);

    const Vec3 p = b->GetObject()->Position();
    const Vec3 c = Com();
    float angle = det::Atan2(c.y - p.y, c.x - p.x) * Rad2Deg;
    // Wrapping handles the jump at ±180: from 179 to −179 counts as +2, not −358.
    float d = WrapSigned(angle - lastSwingAngle);
    lastSwingAngle = angle;
    // Steps of half a degree or less never change the direction. A reversal clears the total and
    // the streak only after more than 60 degrees have built up.
    if (std::fabs(d) > 0.5f) {
        int dir = d > 0 ? 1 : -1;
        if (dir != swingDir && std::fabs(swingAccum) > 60) {
            swingAccum = 0;
            swingStreak = 0;
        }
        swingDir = dir;
    }
    swingAccum += d;
    if (std::fabs(swingAccum) >= 360) {
        ++swingStreak;
        // Keeps the remainder, so 363 leaves 3 toward the next turn. One step adds at most 180, so
        // one subtraction is enough.
        swingAccum -= swingAccum >= 0 ? 360.0f : -360.0f;
        if (Score) Score->AwardSwing(swingStreak);
        if (!IsDemo) Missions::OnSwingStreak(swingStreak);
        if (Sfx::I) Sfx::I->Ding(1 + 0.1f * swingStreak);
        Fx::Sparks(p, ScoreSystem::Blue);
    }

    const float w = BodyOmega();
    // Tuck wins when both are held. It pumps toward negative spin at 7 rad/s² until −9 is reached;
    // arch mirrors it.
    if (tuck) {
        SetPose(PBarPike);
        if (w > -9) AddBodySpin(-7 * dt);
    } else if (arch) {
        SetPose(PBarArch);
        if (w < 9) AddBodySpin(7 * dt);
    } else {
        SetPose(PHang);
    }
}

// The joints go and the regrab delay starts in any state; the rest applies only when hanging.
void PlayerController::ReleaseBar(bool boost) {
    DropGrabJoints();
    grabCooldownUntil = Time::FixedTime + 0.45;
    if (state != PlayerState::OnBar) return;
    EnterAir();
    if (boost) {
        Vec3 v = lastComVel;
        float len = glm::length(v);
        // Skips the push when there is no direction to normalise. All parts gain the same 1.2
        // along the flight path, so spin and pose are unaffected.
        if (len > 0.00001f) {
            Vec3 push = 1.2f * v / len;
            for (RigidBody* rb : parts) rb->SetVelocity(rb->Velocity() + push);
        }
    }
    if (Sfx::I) Sfx::I->Jump();
}

// Destroys the hinges at once, so none still holds the hands, then clears the list so that no
// dangling pointers remain.
void PlayerController::DropGrabJoints() {
    for (HingeJoint* j : grabJoints)
        if (Scene* s = j->GetObject()->GetScene()) s->DestroyImmediate(j);
    grabJoints.clear();
    bar = nullptr;
}

}  // namespace tw
