// What each contact with a surface means: bounce, landing, standing, or a crash.
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "game/athlete/PlayerController.h"
#include "game/fx/Fx.h"
#include "game/fx/Sfx.h"
#include "game/progress/Missions.h"
#include "game/progress/ScoreSystem.h"
#include "game/world/Level.h"
#include "game/world/Surface.h"
#include "game/world/Trampoline.h"

namespace tw {

namespace {
// Only a part over the bed lands on it: one whose centre is beside the bed or below its surface
// touches the bed's side or its underside (a shin that slid under the edge, a hip against the
// rim while the feet stand on the ground).
bool OverBed(const BodyPart* part, const Surface* s) {
    const RigidBody* rb = part->GetObject()->Get<RigidBody>();
    const auto* bed = s->GetObject()->Get<BoxCollider>();
    if (!rb || !bed) return true;
    const Object* o = s->GetObject();
    Vec3 half = bed->Size() * 0.5f, lo(Infinity), hi(-Infinity);
    for (int i = 0; i < 8; ++i) {
        Vec3 corner = bed->Center() + Vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                           i & 4 ? half.z : -half.z);
        Vec3 w = o->TransformPoint(corner);
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    Vec3 c = rb->WorldCenterOfMass();
    return c.y >= hi.y && c.x >= lo.x && c.x <= hi.x;
}
}  // namespace

void PlayerController::OnPartContact(BodyPart* part, Surface* s) {
    if (state == PlayerState::Crashed || !part || !s) return;
    const PartKind k = part->Kind;
    switch (s->Kind) {
        case SurfaceKind::Water:
            Fx::Splash(Com());
            Crash("ПЛЮХ!");
            return;
        case SurfaceKind::Trampoline:
            if (Time::FixedTime >= bounceCooldownUntil)
                if (Trampoline* t = s->Tramp.Get(); t && OverBed(part, s)) Bounce(part, t);
            return;
        case SurfaceKind::Ground:
            if (Level* l = Level::Current(); l && l->GroundIsDeath) {
                Crash("МИМО!");
                return;
            }
            break;
        default:
            break;
    }
    switch (state) {
        case PlayerState::Standing:
            if (k == PartKind::Shin)
                standingOn = s;
            else if (k == PartKind::Head)
                Crash("ОЙ!");
            break;
        case PlayerState::OnBar:
            if (k == PartKind::Torso || k == PartKind::Head) Crash("ОЙ!");
            break;
        case PlayerState::Airborne:
            if (Time::FixedTime < jumpGraceUntil) break;
            if (k == PartKind::Shin) {
                if (Upright() > 0.55f) Land(s);
            } else if (k == PartKind::Head) {
                Crash("БАЦ!");
            } else {
                Crash("ОЙ!");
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
        Crash("ЗАКРУТИЛСЯ!");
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
