// The body: creation of the eleven bodies and ten joints, and the whole-body measures.
#include "game/athlete/PlayerController.h"

#include <cmath>
#include <cstdio>

#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Renderer.h"
#include "engine/scene/DetMath.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/athlete/PlayerVisual.h"
#include "game/progress/Skin.h"
#include "game/world/Gfx.h"

namespace tw {

namespace {
constexpr Color Grey{0.5f, 0.5f, 0.5f, 1.0f};
}  // namespace

// Uses the parent's scene, or the current one without a parent, and returns null when there is
// neither. Build has to come before EnterAir or EnterStanding, which act on the finished body.
PlayerController* PlayerController::Spawn(Vec3 feet, InputState* controls, ScoreSystem* score,
                                          bool airborne, Object* parent, const Skin& skin) {
    Scene* scene = parent ? parent->GetScene() : Scene::Current();
    if (!scene) return nullptr;
    Object* o = scene->Create("Player", parent);
    o->SetLocalPosition(Vec3(0.0f));
    o->SetLocalRotation(Quat(1, 0, 0, 0));
    auto* pc = o->Add<PlayerController>();
    pc->Controls = controls;
    pc->Score = score;
    pc->Build(feet + Vec3(0, 0.03f, 0), skin);
    // Copies the current press counts, so presses made before the spawn do not look new to this
    // athlete.
    if (controls) pc->seen = controls->Presses;
    if (airborne)
        pc->EnterAir();
    else
        pc->EnterStanding();
    return pc;
}

// Works in a fixed order: bodies first, then the hinges, whose anchors are computed from where the
// bodies stand, then the collider, renderer and mass passes over the finished parts, and the
// visual last.
void PlayerController::Build(Vec3 o, const Skin& skin) {
    // Static, so the first athlete built creates the material and later ones share it.
    if (!bodyMaterial)
        bodyMaterial = std::make_shared<PhysicMaterial>("Body", 0.6f, 0.8f, 0.0f,
                                                        PhysicMaterialCombine::Average,
                                                        PhysicMaterialCombine::Minimum);

    buildOrigin = o;
    // Each offset is the part's pivot above the feet, not its middle. The torso pivots at 1.09 and
    // its box is centred 0.27 higher with height 0.54, so it ends at 1.63, where the head pivots.
    pelvis = NewPart("Pelvis", PartKind::Pelvis, Vec3(0, 0.98f, 0), 8, Vec3(0), 0.32f, 0.22f);
    Box(pelvis, Vec3(0), Vec3(0.32f, 0.22f, 0.30f), Grey);
    torso =
        NewPart("Torso", PartKind::Torso, Vec3(0, 1.09f, 0), 12, Vec3(0, 0.27f, 0), 0.38f, 0.54f);
    Box(torso, Vec3(0, 0.27f, 0), Vec3(0.38f, 0.54f, 0.28f), Grey);
    head = NewPart("Head", PartKind::Head, Vec3(0, 1.63f, 0), 4, Vec3(0, 0.16f, 0), 0.28f, 0.28f);
    Gfx::Prim(PrimitiveType::Sphere, head->GetObject(), Vec3(0, 0.16f, 0), Vec3(0.28f), Grey, true);
    for (int s = 0; s < 2; ++s) {
        // Side 0 lies at negative z and side 1 at positive z; the joints below must use the same
        // offsets as the limbs they connect.
        const float za = s == 0 ? -0.2f : 0.2f, zl = s == 0 ? -0.09f : 0.09f;
        const std::string n = std::to_string(s);
        upperArm[s] = NewPart("UpperArm" + n, PartKind::UpperArm, Vec3(0, 1.56f, za), 2,
                              Vec3(0, -0.15f, 0), 0.11f, 0.30f);
        Capsule(upperArm[s], 0.30f, 0.11f);
        lowerArm[s] = NewPart("LowerArm" + n, PartKind::LowerArm, Vec3(0, 1.26f, za), 1.5f,
                              Vec3(0, -0.15f, 0), 0.09f, 0.30f);
        Capsule(lowerArm[s], 0.30f, 0.09f);
        thigh[s] = NewPart("Thigh" + n, PartKind::Thigh, Vec3(0, 0.92f, zl), 6, Vec3(0, -0.22f, 0),
                           0.16f, 0.44f);
        Capsule(thigh[s], 0.44f, 0.16f);
        shin[s] = NewPart("Shin" + n, PartKind::Shin, Vec3(0, 0.48f, zl), 4, Vec3(0, -0.22f, 0),
                          0.12f, 0.44f);
        // The capsule ends 0.40 below the knee, and the foot box, spanning 0.38 to 0.46 below it,
        // closes the leg. The foot belongs to the shin body, so it has no joint of its own.
        Capsule(shin[s], 0.40f, 0.12f);
        Box(shin[s], Vec3(0.05f, -0.42f, 0), Vec3(0.24f, 0.08f, 0.11f), Grey);
        shinParts[s] = shin[s]->Get<BodyPart>();
    }

    // The waist alone gets a fixed inertia of 1; computed from the torso's shape it would be about
    // 1.31. The −1 given to the other joints asks SeatJoint to compute theirs.
    waist = Connect(torso, pelvis, Vec3(0, 1.09f, 0), 16, -60, 40, 1);
    neck = Connect(head, torso, Vec3(0, 1.63f, 0), 16, -50, 40, -1);
    for (int s = 0; s < 2; ++s) {
        const float za = s == 0 ? -0.2f : 0.2f, zl = s == 0 ? -0.09f : 0.09f;
        shoulder[s] = Connect(upperArm[s], torso, Vec3(0, 1.56f, za), 18, -90, 180, -1);
        elbow[s] = Connect(lowerArm[s], upperArm[s], Vec3(0, 1.26f, za), 18, -5, 150, -1);
        hip[s] = Connect(thigh[s], pelvis, Vec3(0, 0.92f, zl), 20, -60, 150, -1);
        knee[s] = Connect(shin[s], thigh[s], Vec3(0, 0.48f, zl), 20, -155, 5, -1);
    }

    // Runs once all parts have their shapes. Ignoring each pair of the body's own colliders keeps
    // neighbours that overlap at a joint from pushing each other apart.
    std::vector<Collider*> colliders;
    GetObject()->GetAllInChildren<Collider>(colliders);
    for (Collider* c : colliders) c->SetMaterial(bodyMaterial);
    if (PhysicsWorld* w = PhysicsWorld::Current())
        for (size_t i = 0; i < colliders.size(); ++i)
            for (size_t j = i + 1; j < colliders.size(); ++j)
                w->IgnoreCollision(colliders[i], colliders[j]);

    // Hides the physics shapes. This must stay ahead of the creation of the "Visual" child, or the
    // renderers found here would include the visible figure's.
    std::vector<Renderer*> renderers;
    GetObject()->GetAllInChildren<Renderer>(renderers);
    for (Renderer* r : renderers) r->SetEnabled(false);

    // Comes to 51: 8 + 12 + 4 for the trunk and head, plus 13.5 for the limbs of each side. The
    // whole-body measures divide by it and fall back to defaults while it is zero.
    totalMass = 0;
    for (RigidBody* rb : parts) totalMass += rb->Mass();

    lastTorsoAngle = TorsoAngle();
    SetPose(PStand);

    Object* vis = GetObject()->GetScene()->Create("Visual", GetObject());
    vis->SetLocalPosition(Vec3(0.0f));
    vis->SetLocalRotation(Quat(1, 0, 0, 0));
    visual = vis->Add<PlayerVisual>();
    using Id = PlayerVisual::PartId;
    auto obj = [](RigidBody* rb) { return rb->GetObject(); };
    // Pelvis, torso and head pass side −1 and no limb root. Limb bones pass their side, 1 for an
    // arm or 2 for a leg, and the upper segment of their limb, so a shin names its thigh.
    visual->AddBone(Id::Pelvis, obj(pelvis), -1, 0, nullptr);
    visual->AddBone(Id::Torso, obj(torso), -1, 0, nullptr);
    visual->AddBone(Id::Head, obj(head), -1, 0, nullptr);
    visual->AddBone(Id::UpperArm0, obj(upperArm[0]), 0, 1, obj(upperArm[0]));
    visual->AddBone(Id::LowerArm0, obj(lowerArm[0]), 0, 1, obj(upperArm[0]));
    visual->AddBone(Id::UpperArm1, obj(upperArm[1]), 1, 1, obj(upperArm[1]));
    visual->AddBone(Id::LowerArm1, obj(lowerArm[1]), 1, 1, obj(upperArm[1]));
    visual->AddBone(Id::Thigh0, obj(thigh[0]), 0, 2, obj(thigh[0]));
    visual->AddBone(Id::Shin0, obj(shin[0]), 0, 2, obj(thigh[0]));
    visual->AddBone(Id::Thigh1, obj(thigh[1]), 1, 2, obj(thigh[1]));
    visual->AddBone(Id::Shin1, obj(shin[1]), 1, 2, obj(thigh[1]));
    look = skin;
    visual->BuildSkin(skin);
}

// Creates an unrotated body at the build origin plus offset and appends it to parts, partOffsets
// and bodyParts together, so one index means the same part in all three. The call order in Build
// therefore sets the part order.
RigidBody* PlayerController::NewPart(const std::string& name, PartKind kind, Vec3 offset,
                                     float mass, Vec3 comLocal, float w, float h) {
    Object* o = GetObject()->GetScene()->Create(name, GetObject());
    o->SetPosition(buildOrigin + offset);
    o->SetRotation(Quat(1, 0, 0, 0));
    auto* rb = o->Add<RigidBody>();
    rb->SetMass(mass);
    rb->SetConstraints(BaseC);
    rb->SetInterpolation(true);
    rb->SetContinuousCollision(true);
    rb->SetDrag(0.02f);
    rb->SetAngularDrag(0.3f);
    rb->SetSolverIterations(14);
    rb->SetSolverVelocityIterations(6);
    rb->SetMaxAngularVelocity(40);
    auto* bp = o->Add<BodyPart>();
    bp->Owner = this;
    bp->Kind = kind;
    parts.push_back(rb);
    partOffsets.push_back(offset);
    bodyParts.push_back(bp);
    // Inertia of a flat w by h box about its own centre; SeatJoint moves it to the pivot. A thigh
    // gives (0.16² + 0.44²) · 6 / 12 ≈ 0.11.
    partIc[rb] = (w * w + h * h) * mass / 12.0f;
    partCom[rb] = comLocal;
    partMass[rb] = mass;
    return rb;
}

void PlayerController::Box(RigidBody* rb, Vec3 pos, Vec3 size, Color c) {
    Gfx::Prim(PrimitiveType::Cube, rb->GetObject(), pos, size, c, true);
}

// Centred len/2 below the pivot, so the limb hangs down from its joint.
void PlayerController::Capsule(RigidBody* rb, float len, float thick) {
    Gfx::Prim(PrimitiveType::Capsule, rb->GetObject(), Vec3(0, -len / 2, 0),
              Vec3(thick, len / 2, thick), Grey, true);
}

// Puts the hinge on the child and records the drive that steers it. Both bodies must already stand
// at their build positions. The returned pointer stays valid as more drives are added, because the
// vector holds owning pointers and growth moves only those.
PlayerController::Drive* PlayerController::Connect(RigidBody* child, RigidBody* parent, Vec3 offset,
                                                   float freq, float minDeg, float maxDeg,
                                                   float inertiaOverride) {
    Object* co = child->GetObject();
    auto* j = co->Add<HingeJoint>();
    j->SetConnectedBody(parent);
    j->SetAxis(Vec3(0, 0, 1));
    j->SetAutoConfigureConnectedAnchor(true);
    j->SetEnableCollision(false);
    j->SetEnablePreprocessing(false);
    j->SetUseLimits(true);
    j->SetLimits({minDeg, maxDeg, 0});
    j->SetUseSpring(true);

    auto d = std::make_unique<Drive>();
    d->Child = child;
    d->Parent = parent;
    d->Joint = j;
    d->Freq = freq;
    d->LastK = -1;
    d->LastTarget = 9999;
    d->Offset = offset;
    d->InertiaOverride = inertiaOverride;
    SeatJoint(*d);
    drives.push_back(std::move(d));
    return drives.back().get();
}

// Expects the child unrotated at its build position; in another pose the anchor would land
// elsewhere on the body.
void PlayerController::SeatJoint(Drive& d) {
    // From the pivot's world position as the bodies stand: seated again after a respawn, it
    // rounds exactly as for an athlete built there.
    Object* co = d.Child->GetObject();
    const Vec3 jointWorld = buildOrigin + d.Offset;
    d.Joint->SetAnchor(co->InverseTransformPoint(jointWorld));
    d.Inertia = d.InertiaOverride;
    // Parallel axis theorem, in the plane only: the inertia about the centre plus mass times
    // squared distance to the pivot. For a thigh, 0.11 + 6 · 0.22² ≈ 0.40.
    if (d.InertiaOverride <= 0) {
        Vec3 com = co->TransformPoint(partCom[d.Child]);
        Vec2 r(com.x - jointWorld.x, com.y - jointWorld.y);
        d.Inertia = partIc[d.Child] + partMass[d.Child] * glm::dot(r, r);
    }
}

void PlayerController::ApplySkin(const Skin& skin) {
    look = skin;
    if (visual) visual->BuildSkin(skin);
}

// Reads the angle from where the rotation takes the x axis, so a turn of −90 gives 270.
float PlayerController::ZAngle(Quat q) {
    Vec3 x = q * Vec3(1, 0, 0);
    float a = det::Atan2(x.y, x.x) * Rad2Deg;
    if (a < 0) a += 360.0f;
    // Adding 360 to a tiny negative angle can round to exactly 360 in float; this brings it back
    // to 0 and keeps the range half open.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

// Reduces to 0..360 first, then shifts the upper half down: 350 becomes −10, −190 becomes 170, and
// 180 stays. The clamp catches rounding at the ends of the range.
float PlayerController::WrapSigned(float d) {
    d = d - 360.0f * std::floor(d / 360.0f);
    d = Clamp(d, 0.0f, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

std::string PlayerController::DebugJoints() const {
    std::string out;
    char buf[96];
    for (const auto& d : drives) {
        const float rel = WrapSigned(ZAngle(d->Child->Rotation()) - ZAngle(d->Parent->Rotation()));
        // An entry too long for the buffer is cut short, not written past its end.
        std::snprintf(buf, sizeof buf, "%s=%.0f/%.0f h%.0f ", d->Child->GetObject()->name.c_str(),
                      rel, d->Target, d->Joint->Angle());
        out += buf;
    }
    std::snprintf(buf, sizeof buf, "torsoW=%.1f", torso ? torso->AngularVelocity().z : 0.0f);
    out += buf;
    return out;
}

// Mass-weighted mean of the parts' centres, or the object's own position before Build has run.
Vec3 PlayerController::Com() const {
    if (parts.empty() || totalMass <= 0) return GetObject()->Position();
    Vec3 sum(0.0f);
    for (RigidBody* rb : parts) sum += rb->WorldCenterOfMass() * rb->Mass();
    return sum / totalMass;
}

Vec3 PlayerController::ComputeComVel() const {
    if (parts.empty() || totalMass <= 0) return Vec3(0.0f);
    Vec3 sum(0.0f);
    for (RigidBody* rb : parts) sum += rb->Velocity() * rb->Mass();
    return sum / totalMass;
}

// Weighted by mass, not inertia: the torso alone turning at 5 rad/s reads as 5 · 12 / 51 ≈ 1.2.
float PlayerController::BodyOmega() const {
    if (parts.empty() || totalMass <= 0) return 0.0f;
    float sum = 0;
    for (RigidBody* rb : parts) sum += rb->AngularVelocity().z * rb->Mass();
    return sum / totalMass;
}

float PlayerController::Upright() const {
    return torso ? (torso->Rotation() * Vec3(0, 1, 0)).y : 1.0f;
}

Vec3 PlayerController::ViewPos() const {
    return torso ? torso->Position() : GetObject()->Position();
}

float PlayerController::TorsoAngle() const {
    return torso ? ZAngle(torso->Rotation()) : 0.0f;
}

// Averages a point near the sole of both shins in x and y, but z is a constant −0.3, in front of
// the athlete's plane. Needs a built body, since the shins are not checked for null.
Vec3 PlayerController::FeetPos() const {
    Vec3 sum(0.0f);
    for (RigidBody* s : shin) sum += s->Position() + s->Rotation() * Vec3(0.05f, -0.44f, 0);
    return Vec3(sum.x / 2, sum.y / 2, -0.3f);
}

// The end of the lower arm, the same local point that Grab uses as its hinge anchor.
Vec3 PlayerController::HandPos(int s) const {
    RigidBody* la = lowerArm[s];
    return la->Position() + la->Rotation() * Vec3(0, -ArmLen, 0);
}

bool PlayerController::FeetTouching() const {
    return (shinParts[0] && shinParts[0]->Touching()) || (shinParts[1] && shinParts[1]->Touching());
}

// Gives every part the same extra spin plus the velocity that goes with its distance from the
// centre, so the joints are not strained. With dOmega 1, a part 0.5 above the centre gains −0.5 in
// x. The mass-weighted offsets cancel, which leaves the centre's velocity unchanged.
void PlayerController::AddBodySpin(float dOmega) {
    Vec3 q = Com();
    for (RigidBody* rb : parts) {
        Vec3 p = rb->WorldCenterOfMass();
        Vec3 w = rb->AngularVelocity();
        rb->SetAngularVelocity(Vec3(w.x, w.y, w.z + dOmega));
        rb->SetVelocity(rb->Velocity() + Vec3(-(p.y - q.y) * dOmega, (p.x - q.x) * dOmega, 0));
    }
}

}  // namespace tw
