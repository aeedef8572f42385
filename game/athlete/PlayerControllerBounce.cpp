// Trampoline bounces: the judgement of the ended flight, the rebound and its aim.
#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "game/athlete/PlayerController.h"
#include "game/core/Texts.h"
#include "game/core/Tuning.h"
#include "game/fx/Fx.h"
#include "game/fx/Sfx.h"
#include "game/progress/ScoreSystem.h"
#include "game/world/Surface.h"
#include "game/world/Trampoline.h"

namespace tw {

namespace {
// Fraction of the offset from a centring bed's middle that one bounce takes back, and how far
// a full lean moves the landing point.
constexpr float CenterPullGain = 0.8f;
constexpr float LeanReach = 0.6f;
}  // namespace

float PlayerController::ReboundSpeed(const Trampoline& t, float impactVy, bool clean, bool straight,
                                     bool otherHeld, float g) {
    float boost = clean && (straight || !otherHeld) ? t.Boost * (straight ? 1.3f : 0.6f) : 0.0f;
    float speed = std::max(-impactVy, 0.0f) * t.Restitution + boost * g;
    return Clamp(speed, g * t.MinBounce, g * t.MaxBounce);
}

void PlayerController::Bounce(BodyPart* part, Trampoline* t) {
    const Vec3 v = lastComVel;
    bounceCooldownUntil = Time::FixedTime + 0.25;
    if (state == PlayerState::OnBar) ReleaseBar(false);

    const bool clean = Upright() > 0.3f && part->Kind != PartKind::Head && TwistSettled();
    if (t->IsNet) {
        BeginFlight();
        if (!IsDemo) Netted(this);
    } else {
        TrickResult t0 = TakeTrick();
        if (clean)
            ReportTrick(t0);
        else if (Score)
            Score->Sloppy(Texts::Get(Tx::Sloppy));
    }

    const bool s = Held(Ctl::Straight);
    const bool other = Held(Ctl::Tuck) || Held(Ctl::Arch) || Held(Ctl::Twist) || Held(Ctl::Grab);
    const float g = std::sqrt(GravityScale());
    float vy = ReboundSpeed(*t, v.y, clean, s, other, g) * Tuning::BounceMul;

    const float upx = (torso->Rotation() * Vec3(0, 1, 0)).x;
    const Vec3 com = Com();
    const float tx = t->GetObject()->Position().x;
    const float gy = PhysicsWorld::Current() ? PhysicsWorld::Current()->Gravity().y : -9.81f;
    const float G = gy > -1.0f ? 1.0f : -gy;
    float vx;
    if (t->CenterPull) {
        // Aimed over the flight this bounce starts: most of the way back to the middle, plus
        // a little the way the athlete leans. A speed proportional to the offset alone would
        // overshoot more the longer the flight (beyond about 1.7 s it grows with every bounce).
        const float T = std::max(2.0f * vy / G, 0.3f);
        vx = (CenterPullGain * (tx - com.x) + LeanReach * upx) / T;
    } else {
        vx = 0.75f * v.x + 0.25f * vy * upx + t->Push;
    }

    if (!std::isnan(t->TargetX)) {
        vy = 11.0f * g;
        float T = (vy + std::sqrt(std::max(0.0f, vy * vy - 2 * G * t->TargetRise))) / G;
        vx = (t->TargetX - com.x) / std::max(T, 0.3f);
    }
    vx = Clamp(vx, -7.0f, 7.0f);

    // Each body keeps a quarter of its motion relative to the centre of mass. The bodies'
    // velocities here are after this step's contact solve, so they are taken relative to the
    // centre of mass as it moves now: the centre then leaves at exactly (vx, vy).
    const Vec3 now = ComputeComVel();
    for (RigidBody* rb : parts) {
        Vec3 vi = rb->Velocity();
        rb->SetVelocity(
            Vec3(vx + 0.25f * (vi.x - now.x), vy + 0.25f * (vi.y - now.y), 0.25f * (vi.z - now.z)));
        rb->SetAngularVelocity(rb->AngularVelocity() * 0.7f);
    }

    state = PlayerState::Airborne;
    SetPelvisConstraints(BaseC);
    standingOn = nullptr;

    t->Hit(-v.y);
    if (Sfx::I) Sfx::I->Boing(vy / g);
    Fx::Sparks(Vec3(FeetPos().x, t->GetObject()->Position().y, -0.3f), t->Glow);
    if (clean && s && v.y < -8 && !IsDemo) HardBounce(3.0f);
    if (!IsDemo) Bounced.Invoke(clean && s);
}

}  // namespace tw
