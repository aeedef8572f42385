#include "game/run/DemoPilot.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Time.h"
#include "game/athlete/PlayerController.h"
#include "game/core/InputState.h"
#include "game/core/Tuning.h"
#include "game/run/GameManager.h"
#include "game/world/Level.h"

namespace tw {

namespace {

// The athlete's air response, as the pilot plans with it (rad/s and rad/s² of the whole-body
// spin while a shape is held, from the athlete's flight rules).
struct Turn {
    float accel;
    float maxOmega;
};
constexpr Turn TuckTurn{30, 14};
constexpr Turn ArchTurn{26, 12};

// Time the body needs after the somersault to come upright before it meets the bed.
constexpr float RightTime = 0.45f;
// Seconds of spin still to come after a shape is released, as a fraction of the spin rate.
constexpr float ReleaseLead = 0.22f;
// Landing further than this from the middle of the bed would leave too little margin. The
// centring bed takes most of an offset back on the next bounce, so a landing this far off
// (0.7 m inside the edge of the menu's bed) is harmless; any nearer limit would forbid every
// somersault, whose drift even when started as late as possible carries the body 0.6-0.8 m.
constexpr float SafeOffset = 1.0f;
// The straight body goes on this long before contact, for the boosted bounce.
constexpr float StraightBefore = 0.3f;
// How long a twist is held during a somersault: a half twist.
constexpr float TwistHold = 0.3f;

float Wrap(float deg) {
    deg = std::fmod(deg + 180.0f, 360.0f);
    if (deg < 0) deg += 360.0f;
    return deg - 180.0f;
}

// Seconds of holding a shape to turn angleDeg from rest, with the spin law above.
float HoldFor(const Turn& t, float angleDeg) {
    float a = std::fabs(angleDeg) * Deg2Rad;
    const float accel = t.accel * std::max(Tuning::SpinMul, 0.05f);
    float t1 = t.maxOmega / accel;
    float a1 = 0.5f * accel * t1 * t1;
    float lead = ReleaseLead * t.maxOmega;
    a = std::max(a - lead, 0.0f);
    if (a <= a1) return std::sqrt(2 * a / accel);
    return t1 + (a - a1) / t.maxOmega;
}

}  // namespace

float DemoPilot::Uniform() {
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
}

float DemoPilot::Gravity() const {
    float g = PhysicsWorld::Current() ? -PhysicsWorld::Current()->Gravity().y : 9.81f;
    return std::max(g, 1.0f);
}

float DemoPilot::TimeToBed(const PlayerController& p) const {
    const float g = Gravity();
    const float vy = p.ComVelocity().y;
    const float h = std::max(p.Com().y - bedY, 0.0f);
    return (vy + std::sqrt(vy * vy + 2 * g * h)) / g;
}

void DemoPilot::Hold(Ctl c) {
    Controls->Held[InputState::Index(c)] = true;
}

void DemoPilot::Update() {
    if (!Controls) return;
    // Only Held is written: no presses are ever counted for the demo athlete.
    Controls->Clear();
    PlayerController* p = Player.Get();
    if (p && p->State() == PlayerState::Standing) {
        standTime += Time::DeltaTime;
        if (standTime > StandLimit) {
            standTime = 0;
            if (GameManager::I) GameManager::I->RespawnDemo();
        }
        return;
    }
    standTime = 0;
    if (!p || p->State() != PlayerState::Airborne) {
        decided = false;
        lastVy = 0;
        return;
    }
    const float vy = p->ComVelocity().y;
    // A fall turned into a rise is a bounce: it ends the last flight's plan even when that
    // flight came down slower than it went up, and a weak one plans nothing.
    if (lastVy < 0 && vy > 0) decided = false;
    if (!decided && vy > MinTrickVy) {
        // The bed is met about where the last fall ended.
        bedY = lastVy < 0 ? lastY : p->Com().y;
        Decide(*p);
    }
    lastVy = vy;
    lastY = p->Com().y;
    if (!decided) return;
    Fly(*p);
}

void DemoPilot::Decide(const PlayerController& p) {
    bounceVy = p.ComVelocity().y;
    decided = true;
    phase = Phase::Wait;
    trickTime = 0;
    startAngle = Wrap(p.TorsoAngle());
    startFlip = p.FlipProgress();
    Level* level = Level::Current();
    aimX = level ? level->Spawn.x : 0.0f;

    // The trick as chosen by chance...
    float r1 = Uniform(), r2 = Uniform();
    shape = r1 < 0.45f ? Ctl::Tuck : (r1 < 0.8f ? Ctl::Arch : Ctl::Straight);
    twist = r2 < 0.35f;
    star = shape == Ctl::Straight && Uniform() < 0.6f;
    const bool wantDouble = Uniform() < 0.4f;

    // ...then checked against where it would bring the athlete down. A somersault drifts the
    // body along its turn; starting it later drifts less.
    const float T = TimeToBed(p);
    const float error = aimX - (p.Com().x + p.ComVelocity().x * T);
    const float a = PlayerController::AirDrift * Tuning::DriftMul;
    struct Option {
        Ctl shape;
        int turns;
        float miss;
    };
    auto plan = [&](Ctl s, int n) -> Option {
        if (s == Ctl::Straight) return {s, 0, std::fabs(error)};
        const Turn& t = s == Ctl::Tuck ? TuckTurn : ArchTurn;
        const float sign = s == Ctl::Tuck ? 1.0f : -1.0f;
        const float target = 360.0f * n + sign * startAngle;  // degrees to come out upright
        const float h = HoldFor(t, target);
        const float latest = T - h - RightTime;
        if (latest < 0) return {s, n, Infinity};
        const float dMax = a * h * (T - h / 2);
        const float dMin = a * h * (h / 2 + RightTime);
        const float d = Clamp(sign * error, dMin, dMax);
        return {s, n, std::fabs(error - sign * d)};
    };
    Option want = plan(shape, shape == Ctl::Straight ? 0 : (wantDouble ? 2 : 1));
    if (want.miss > SafeOffset && want.turns == 2) want = plan(shape, 1);
    if (want.miss > SafeOffset) {
        // The nearest of the others: the opposite somersault or a flight without one.
        Option best{shape, 0, Infinity};
        for (Option o : {plan(Ctl::Tuck, 1), plan(Ctl::Arch, 1), plan(Ctl::Straight, 0)})
            if (o.shape != shape && o.miss < best.miss) best = o;
        if (best.miss < want.miss) {
            // A new straight flight may show the star; a somersault never does.
            star = best.shape == Ctl::Straight && Uniform() < 0.6f;
            want = best;
        }
    }
    shape = want.shape;
    turns = want.turns;
    if (shape != Ctl::Straight) {
        const Turn& t = shape == Ctl::Tuck ? TuckTurn : ArchTurn;
        holdTime = HoldFor(t, 360.0f * turns + (shape == Ctl::Tuck ? 1.0f : -1.0f) * startAngle);
    } else {
        holdTime = 0;
    }
}

void DemoPilot::Fly(const PlayerController& p) {
    const float vy = p.ComVelocity().y;
    const float b = bounceVy;
    const float left = TimeToBed(p);

    if (shape == Ctl::Straight) {
        // Straight and star flights do not drift: the classic timing.
        if (vy > -0.4f * b && vy < 0.9f * b) {
            Hold(star ? Ctl::Grab : Ctl::Straight);
            if (twist && vy > 0 && vy < 0.5f * b) Hold(Ctl::Twist);
        } else if (vy <= -0.4f * b) {
            Hold(Ctl::Straight);
        }
        return;
    }

    const float sign = shape == Ctl::Tuck ? 1.0f : -1.0f;
    if (phase == Phase::Wait) {
        // Start once the drift still to come would carry the landing to the aim.
        const float a = PlayerController::AirDrift * Tuning::DriftMul;
        const float need = sign * (aimX - (p.Com().x + p.ComVelocity().x * left));
        const float drift = a * holdTime * (left - holdTime / 2);
        const bool late = left <= holdTime + RightTime;
        if ((drift <= need || late) && vy < 0.9f * b) phase = Phase::Trick;
    }
    if (phase == Phase::Trick) {
        trickTime += Time::DeltaTime;
        // Turned so far from upright, and still to come from the spin once released.
        const float turned = -sign * (p.FlipProgress() - startFlip + startAngle);
        const float coming = std::fabs(p.BodyOmega()) * ReleaseLead * Rad2Deg;
        if (turned + coming >= 360.0f * turns || left < RightTime * 0.7f) {
            phase = Phase::Recover;
        } else {
            Hold(shape);
            if (twist && trickTime < TwistHold) Hold(Ctl::Twist);
        }
    }
    if (phase == Phase::Recover && left < StraightBefore) Hold(Ctl::Straight);
}

}  // namespace tw
