// A respawn on the same objects: the athlete comes back exactly as Spawn would build it, without
// building anything.
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Object.h"
#include "game/athlete/PlayerController.h"
#include "game/athlete/PlayerVisual.h"
#include "game/world/Bar.h"
#include "game/world/Surface.h"

namespace tw {

namespace {

// The colliders that belong to a part: on its own object and the shapes under it.
template <typename F>
void EachCollider(RigidBody* rb, F&& f) {
    Object* o = rb->GetObject();
    for (auto& c : o->Components())
        if (auto* col = dynamic_cast<Collider*>(c.get())) f(col);
    for (Object* child : o->Children())
        for (auto& c : child->Components())
            if (auto* col = dynamic_cast<Collider*>(c.get())) f(col);
}

}  // namespace

void PlayerController::Respawn(Vec3 feet, InputState* controls, ScoreSystem* score, bool airborne) {
    if (!torso) return;
    DropGrabJoints();

    // Out of the simulation in the order a destroyed athlete leaves it, and back in the order a
    // new one enters: the broadphase, the cached pairs and contacts, the joint rows and every
    // list of the world end up as a new athlete's, so the steps that follow are too.
    for (RigidBody* rb : parts) {
        rb->SetEnabled(false);
        for (auto& c : rb->GetObject()->Components())
            if (auto* j = dynamic_cast<HingeJoint*>(c.get())) j->SetEnabled(false);
        EachCollider(rb, [](Collider* c) { c->SetEnabled(false); });
    }

    Controls = controls;
    Score = score;
    Locked = false;
    buildOrigin = feet + Vec3(0, 0.03f, 0);
    for (size_t i = 0; i < parts.size(); ++i) {
        RigidBody* rb = parts[i];
        Object* o = rb->GetObject();
        // Through the object: the body is out of the world and takes its pose when it enters.
        o->SetPosition(buildOrigin + partOffsets[i]);
        o->SetRotation(Quat(1, 0, 0, 0));
        rb->SetVelocity(Vec3(0.0f));
        rb->SetAngularVelocity(Vec3(0.0f));
        rb->SetConstraints(BaseC);
    }
    for (BodyPart* bp : bodyParts) bp->LastContactTime = -10.0f;
    for (const auto& d : drives) {
        SeatJoint(*d);
        d->Joint->SetSpring({});
        d->Target = 0;
        d->LastK = -1;
        d->LastTarget = 9999;
    }

    for (RigidBody* rb : parts) {
        rb->SetEnabled(true);
        EachCollider(rb, [](Collider* c) { c->SetEnabled(true); });
    }
    for (const auto& d : drives) d->Joint->SetEnabled(true);

    state = PlayerState::Airborne;
    crashReason.clear();
    strength = 1;
    flipAccum = 0;
    twistAngle = 0;
    twistVel = 0;
    twistAtTakeoff = 0;
    starTime = tuckTime = pikeTime = layoutTime = 0;
    starAmount = 0;
    jumpGraceUntil = -1;
    crouchUntil = -1;
    bounceCooldownUntil = -1;
    grabCooldownUntil = -1;
    offFeetTime = 0;
    lastComVel = Vec3(0.0f);
    standingOn = nullptr;
    bar = nullptr;
    swingAccum = 0;
    lastSwingAngle = 0;
    swingStreak = 0;
    swingDir = 0;

    // As Build ends: this reading brings the bodies and joints into the world.
    lastTorsoAngle = TorsoAngle();
    SetPose(PStand);

    if (visual) visual->Restart();

    seen = controls ? controls->Presses : decltype(seen){};
    if (airborne)
        EnterAir();
    else
        EnterStanding();
    ++respawns;
}

}  // namespace tw
