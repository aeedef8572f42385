// What each contact with a surface means: bounce, landing, standing, or a crash.
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "game/athlete/PlayerController.h"
#include "game/core/Texts.h"
#include "game/fx/Fx.h"
#include "game/fx/Sfx.h"
#include "game/progress/Missions.h"
#include "game/progress/ScoreSystem.h"
#include "game/world/Level.h"
#include "game/world/Surface.h"
#include "game/world/Trampoline.h"

namespace tw {

namespace {
// A touch of a surface's top: the contact normal points up within 45°. A shin against a wall
// or under a ledge is no landing.
constexpr float TopNormalY = 0.7071f;

bool TouchesTop(std::span<const ContactPoint> points) {
    if (points.empty()) return true;
    Vec3 n(0.0f);
    for (const ContactPoint& p : points) n += p.Normal;
    return n.y >= TopNormalY * glm::length(n);
}

// On a bed a touch counts where it is: a foot that comes down on the rim's edge is on the bed
// (the edge stops it as hard as the middle), however much of the shin is still beside it. A
// touch of the bed's side below the rim or of its underside (a shin slid under the edge, a hip
// against the frame) is not.
bool OnBed(std::span<const ContactPoint> points, const Surface* s) {
    if (TouchesTop(points)) return true;
    const auto* bed = s->GetObject()->Get<BoxCollider>();
    if (!bed) return false;
    const Object* o = s->GetObject();
    Vec3 half = bed->Size() * 0.5f, lo(Infinity), hi(-Infinity);
    for (int i = 0; i < 8; ++i) {
        Vec3 corner = bed->Center() + Vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                           i & 4 ? half.z : -half.z);
        Vec3 w = o->TransformPoint(corner);
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    constexpr float Tol = 0.03f;
    for (const ContactPoint& p : points)
        if (p.Normal.y > 0.0f && p.Point.y >= hi.y - Tol && p.Point.x >= lo.x - Tol &&
            p.Point.x <= hi.x + Tol)
            return true;
    return false;
}
}  // namespace

void PlayerController::OnPartContact(BodyPart* part, Surface* s,
                                     std::span<const ContactPoint> points) {
    if (state == PlayerState::Crashed || !part || !s) return;
    const PartKind k = part->Kind;
    switch (s->Kind) {
        case SurfaceKind::Water:
            Fx::Splash(Com());
            Crash(Texts::Get(Tx::Splash));
            return;
        case SurfaceKind::Trampoline:
            if (Time::FixedTime >= bounceCooldownUntil)
                // Standing beside a bed, only the feet step onto it: a thigh or hip resting
                // on its rim does not bounce.
                if (Trampoline* t = s->Tramp.Get();
                    t && (state != PlayerState::Standing || k == PartKind::Shin) &&
                    OnBed(points, s))
                    Bounce(part, t);
            return;
        case SurfaceKind::Ground:
            if (Level* l = Level::Current(); l && l->GroundIsDeath) {
                Crash(Texts::Get(Tx::Missed));
                return;
            }
            break;
        default:
            break;
    }
    switch (state) {
        case PlayerState::Standing:
            if (k == PartKind::Shin && TouchesTop(points))
                standingOn = s;
            else if (k == PartKind::Head)
                Crash(Texts::Get(Tx::Ouch));
            break;
        case PlayerState::OnBar:
            if (k == PartKind::Torso || k == PartKind::Head) Crash(Texts::Get(Tx::Ouch));
            break;
        case PlayerState::Airborne:
            if (Time::FixedTime < jumpGraceUntil) break;
            if (k == PartKind::Shin) {
                if (Upright() > 0.55f && TouchesTop(points)) Land(s);
            } else if (k == PartKind::Head) {
                Crash(Texts::Get(Tx::Bang));
            } else {
                Crash(Texts::Get(Tx::Ouch));
            }
            break;
        case PlayerState::Crashed:
            break;
    }
}

bool PlayerController::TwistSettled() const {
    float n = std::nearbyint(twistAngle / 180.0f);
    return std::fabs(twistAngle - n * 180.0f) < 45.0f;
}

void PlayerController::Land(Surface* s) {
    if (!TwistSettled()) {
        Crash(Texts::Get(Tx::Overspun));
        return;
    }
    ReportTrick(TakeTrick());
    standingOn = s;
    EnterStanding();
    const float f = s->Ice ? 0.9f : 0.3f;
    for (RigidBody* rb : parts) {
        Vec3 v = rb->Velocity();
        rb->SetVelocity(Vec3(v.x * f, std::min(v.y, 0.0f) * 0.06f, v.z));
    }
    if (Score) {
        if (Score->Pending() >= 1 && !IsDemo) Missions::OnCleanLanding();
        Score->Bank();
    }
    if (Sfx::I) Sfx::I->Land();
    Vec3 feet = FeetPos();
    Fx::Dust(Vec3(feet.x, feet.y, -0.3f), s->DustColor);
    if (!IsDemo) Landed(this, s, Vec3(feet.x, feet.y, -0.3f));
    if (s->Kind == SurfaceKind::Finish) Finished(this);
}

void PlayerController::Crash(const std::string& reason) {
    if (state == PlayerState::Crashed) return;
    DropGrabJoints();
    SetPelvisConstraints(BaseC);
    state = PlayerState::Crashed;
    crashReason = reason;
    strength = 0.25f;
    starAmount = 0;
    if (Score) Score->Lose(reason);
    Fx::Dust(Com(), Color(0.85f, 0.8f, 0.72f, 1.0f));
    Crashed(this);
}

}  // namespace tw
