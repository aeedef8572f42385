// The physics-step loop, standing and flying, the twist, and the flight record.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/physics/RigidBody.h"
#include "engine/platform/Time.h"
#include "game/athlete/PlayerController.h"
#include "game/athlete/PlayerVisual.h"
#include "game/athlete/Tricks.h"
#include "game/core/Gravity.h"
#include "game/core/MapInfo.h"
#include "game/core/Tuning.h"
#include "game/progress/Missions.h"
#include "game/progress/ScoreSystem.h"
#include "game/world/Level.h"
#include "game/world/Surface.h"

namespace tw {

namespace {
enum class AirMode { None, Tuck, Pike, Arch, Straight, Star };

// While standing, joint targets move toward the chosen pose at no more than this (degrees per
// second at full gravity, in proportion to √gravity like the jumps). Switched at once, the
// stiff standing drives fold the legs faster than the body can fall into the crouch, and
// straighten them fast enough to throw it off the ground: after a hard landing for longer
// than the off-feet grace.
constexpr float StandingPoseSpeed = 300.0f;
}  // namespace

float PlayerController::GravityScale() {
    Level* l = Level::Current();
    if (!l) return 1.0f;
    float s = l->Info ? l->Info->GravityScale : 1.0f;
    return s * Gravity::Mul;
}

void PlayerController::FixedUpdate() {
    if (!torso) return;
    const float dt = Time::FixedDeltaTime;
    bool pTuck = Pressed(Ctl::Tuck);
    bool pArch = Pressed(Ctl::Arch);
    bool pStraight = Pressed(Ctl::Straight);
    bool pTwist = Pressed(Ctl::Twist);
    bool pReset = Pressed(Ctl::Reset);
    Pressed(Ctl::Grab);  // brings its counter up to date

    if (pReset && !IsDemo) {
        ResetAsked(this);
        return;
    }

    float a = TorsoAngle();
    float p = lastTorsoAngle;
    lastTorsoAngle = a;

    bool twisting = false;
    switch (state) {
        case PlayerState::Standing:
            UpdateStanding(dt, pTuck, pArch, pStraight, pTwist);
            break;
        case PlayerState::Airborne:
            flipAccum += WrapSigned(a - p);
            twisting = UpdateAir(dt);
            break;
        case PlayerState::OnBar:
            UpdateBar(dt);
            break;
        case PlayerState::Crashed:
            strength = 0.25f;
            SetPose(PLimp);
            starAmount = 0;
            break;
    }
    UpdateTwist(dt, twisting);
    ApplyDrives(dt);
    lastComVel = ComputeComVel();

    if (visual) {
        visual->Twist = twistAngle;
        float step = 6.0f * dt;
        if (std::fabs(starAmount - visual->Star) <= step)
            visual->Star = starAmount;
        else
            visual->Star += visual->Star < starAmount ? step : -step;
        visual->TrailOn = state == PlayerState::Airborne &&
                          (std::fabs(BodyOmega()) > 3.5f || std::fabs(twistVel) > 300.0f);
    }
}

void PlayerController::SetPelvisConstraints(int flags) {
    if (pelvis) pelvis->SetConstraints(flags);
}

void PlayerController::SetAllVelocities(Vec3 v, float w) {
    for (RigidBody* rb : parts) {
        rb->SetVelocity(v);
        rb->SetAngularVelocity(Vec3(0, 0, w));
    }
}

void PlayerController::ScaleAllVelocities(float fx, float fy) {
    for (RigidBody* rb : parts) {
        Vec3 v = rb->Velocity();
        rb->SetVelocity(Vec3(v.x * fx, v.y * fy, v.z));
    }
}

void PlayerController::EnterAir() {
    state = PlayerState::Airborne;
    SetPelvisConstraints(BaseC);
    standingOn = nullptr;
    BeginFlight();
}

void PlayerController::EnterStanding() {
    state = PlayerState::Standing;
    SetPelvisConstraints(StandingPelvisC);
    offFeetTime = 0;
    crouchUntil = Time::FixedTime + 0.3;
    BeginFlight();
    for (RigidBody* rb : parts) rb->SetAngularVelocity(Vec3(0.0f));
}

void PlayerController::BeginFlight() {
    flipAccum = 0;
    twistAtTakeoff = twistAngle;
    pikeTime = layoutTime = starTime = tuckTime = 0;
    lastTorsoAngle = TorsoAngle();
}

void PlayerController::Jump(float vx, float vy) {
    EnterAir();
    jumpGraceUntil = Time::FixedTime + 0.18;
    SetAllVelocities(Vec3(vx, vy, 0), 0);
}

void PlayerController::UpdateStanding(float dt, bool pTuck, bool pArch, bool pStraight,
                                      bool pTwist) {
    strength = 1.6f;
    starAmount = 0;
    std::array<float, 16> before{};
    const size_t n = std::min(drives.size(), before.size());
    for (size_t i = 0; i < n; ++i) before[i] = drives[i]->Target;
    SetPose(Time::FixedTime < crouchUntil ? PCrouch : PStand);
    const float maxStep = StandingPoseSpeed * std::sqrt(GravityScale()) * dt;
    for (size_t i = 0; i < n; ++i)
        drives[i]->Target = before[i] + Clamp(drives[i]->Target - before[i], -maxStep, maxStep);

    // The pelvis is frozen about z while standing: it is turned upright by hand.
    float pa = WrapSigned(ZAngle(pelvis->Rotation()));
    if (pa != 0.0f) {
        float maxStep = 300.0f * dt;
        float next = pa + Clamp(-pa, -maxStep, maxStep);
        pelvis->SetRotation(AngleAxis(next, Vec3(0, 0, 1)));
    }

    Surface* on = standingOn.Get();
    bool ice = on && on->Ice;
    if (FeetTouching()) {
        offFeetTime = 0;
        ScaleAllVelocities(ice ? 0.997f : 0.8f, 1.0f);
    } else {
        offFeetTime += dt;
        if (offFeetTime > 0.3f) {
            EnterAir();
            return;
        }
    }

    // Both speeds scale with √gravity: the flight is the full-gravity one played slower, so a
    // jump comes down in the same place at every gravity (scaling only the upward speed would
    // carry a longer flight further).
    const float g = std::sqrt(GravityScale());
    if (pTuck)
        Jump(3.6f * g, 7.2f * g);
    else if (pArch)
        Jump(-2.2f * g, 7.6f * g);
    else if (pStraight)
        Jump(0.4f * g, 8.8f * g);
    else if (pTwist)
        Jump(0.3f * g, 8.0f * g);
}

bool PlayerController::UpdateAir(float dt) {
    strength = 1;
    bool tuck = Held(Ctl::Tuck), arch = Held(Ctl::Arch), straight = Held(Ctl::Straight);
    bool twist = Held(Ctl::Twist), grab = Held(Ctl::Grab);
    Bar* near = grab ? NearestBar(1.8f) : nullptr;

    AirMode mode = AirMode::None;
    if (near)
        mode = AirMode::None;
    else if (tuck && straight)
        mode = AirMode::Pike;
    else if (tuck)
        mode = AirMode::Tuck;
    else if (arch)
        mode = AirMode::Arch;
    else if (straight)
        mode = AirMode::Straight;
    else if (grab)
        mode = AirMode::Star;

    const float w = BodyOmega();
    const float spin = Tuning::SpinMul;
    if (Time::FixedTime < jumpGraceUntil) {
        SelfRight(w, dt);
    } else {
        switch (mode) {
            case AirMode::Tuck:
                if (w > -14) AddBodySpin(-30 * spin * dt);
                AddDrift(+1, dt);
                break;
            case AirMode::Pike:
                if (w > -12) AddBodySpin(-24 * spin * dt);
                AddDrift(+1, dt);
                break;
            case AirMode::Arch:
                if (w < 12) AddBodySpin(26 * spin * dt);
                AddDrift(-1, dt);
                break;
            case AirMode::Straight:
                AddBodySpin(-4 * w * dt);
                break;
            case AirMode::Star:
                AddBodySpin(-2 * w * dt);
                break;
            case AirMode::None:
                SelfRight(w, dt);
                break;
        }
    }

    if (near)
        SetPose(PReach);
    else if (mode == AirMode::Star)
        SetPose(PStar);
    else if (mode == AirMode::Pike)
        SetPose(PPike);
    else if (mode == AirMode::Tuck)
        SetPose(PTuck);
    else if (mode == AirMode::Straight)
        SetPose(twist ? PTwistHug : PLayout);
    else if (mode == AirMode::Arch)
        SetPose(PArch);
    else
        SetPose(twist ? PTwistHug : PRelaxed);

    starAmount = mode == AirMode::Star ? 1.0f : 0.0f;
    if (mode == AirMode::Star) starTime += dt;
    // The body position of a somersault: tucked or piked while they spin it; straight while
    // it still turns, which in the straight body is slowly (its brake leaves little spin), so
    // a tuck that starts the turn and a straight body that carries it is a layout. Arching is
    // how a plain back somersault turns: it counts toward no position.
    if (std::fabs(w) > 2.5f) {
        if (mode == AirMode::Tuck) tuckTime += dt;
        if (mode == AirMode::Pike) pikeTime += dt;
    }
    if (mode == AirMode::Straight && std::fabs(w) > LayoutSpin) layoutTime += dt;

    if (grab && Time::FixedTime >= grabCooldownUntil) TryGrab();
    return twist;
}

void PlayerController::SelfRight(float w, float dt) {
    float a = WrapSigned(TorsoAngle());  // (−180, 180], 0 upright: head down turns forward
    float target = Clamp(-a * Deg2Rad * 3.5f, -5.0f, 5.0f);
    AddBodySpin(std::min(1.0f, 4 * dt) * (target - w));
}

void PlayerController::AddDrift(float sign, float dt) {
    if (lastComVel.x * sign >= MaxDriftSpeed) return;
    float dv = sign * AirDrift * Tuning::DriftMul * dt;
    for (RigidBody* rb : parts) rb->SetVelocity(rb->Velocity() + Vec3(dv, 0, 0));
}

void PlayerController::UpdateTwist(float dt, bool twisting) {
    if (twisting) {
        float target = Held(Ctl::Tuck) ? 540.0f : 1080.0f;
        float maxStep = 5000.0f * dt;
        twistVel += Clamp(target - twistVel, -maxStep, maxStep);
    } else {
        float n =
            twistVel > 50 ? std::ceil(twistAngle / 180.0f) : std::nearbyint(twistAngle / 180.0f);
        twistVel = Clamp((n * 180.0f - twistAngle) * 12.0f, -900.0f, 900.0f);
    }
    twistAngle += twistVel * dt;
}

TrickResult PlayerController::TakeTrick() {
    TrickResult r = Tricks::Evaluate(flipAccum, twistAngle - twistAtTakeoff, starTime, tuckTime,
                                     pikeTime, layoutTime);
    BeginFlight();
    return r;
}

void PlayerController::ReportTrick(const TrickResult& r) {
    if (!r.IsTrick()) return;
    if (Score) Score->AwardTrick(r);
    if (IsDemo) return;
    TrickDone.Invoke(r);
    if (Score) {
        Missions::OnTrick(r);
        Missions::OnCombo(Score->Combo());
    }
}

}  // namespace tw
