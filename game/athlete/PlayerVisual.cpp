/*
 * Draws the athlete as primitive shapes hung on a second set of bones, which copy the physics
 * bodies each frame without changing them. AddBone has to come first, since the Build methods look
 * their parent bone up by part and leave out shapes whose bone is absent. BuildSkin then dresses
 * the bones and may run again to change the look. The controller writes Twist, Star and TrailOn in
 * its physics step. LateUpdate turns them into a pose: limbs spread for the star, then the whole
 * figure turned about the torso's long axis, so twist and star exist only in the picture.
 */
#include "game/athlete/PlayerVisual.h"

#include <array>
#include <cmath>

#include "engine/particles/ParticleSystem.h"
#include "engine/particles/TrailRenderer.h"
#include "engine/platform/Time.h"
#include "engine/scene/DetMath.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/fx/Fx.h"
#include "game/world/Gfx.h"

namespace tw {

namespace {

using PartId = PlayerVisual::PartId;
using PT = PrimitiveType;

constexpr Color White = Color::White();

// Passes null through and returns the object it was given, so it can wrap a call to P directly.
Object* Named(Object* o, const char* name) {
    if (o) o->name = name;
    return o;
}

// The ring layouts below are written in degrees; the conversion to radians happens here and in
// CosDeg.
float SinDeg(float a) {
    return det::Sin(a * Deg2Rad);
}
float CosDeg(float a) {
    return det::Cos(a * Deg2Rad);
}

// Which colour of the skin a fixed piece wears.
enum class Tint {
    OutfitA,
    OutfitB,
    Belt,    // Shade(outfit B, 0.6)
    Accent,  // outfit C
    Skin,
    Nose,  // Shade(skin, 0.92)
    Ear,   // Shade(skin, 0.9)
    White,
    Pupil,
    Mouth,
};

// The colour is stored as a role, not a value, so the table can be constexpr while the skin is
// chosen at run time.
struct BodyPiece {
    const char* Name;
    PT Shape;
    PartId Parent;
    Vec3 Pos, Scale;
    Tint Colour;
};

// Pieces on the middle bones, local to their bone.
// clang-format off
constexpr std::array<BodyPiece, 14> BodyPieces{{
    {"Shorts",      PT::Cube,    PartId::Pelvis, {0, 0, 0},                    {0.33f, 0.23f, 0.31f},    Tint::OutfitB},
    {"Belt",        PT::Cube,    PartId::Pelvis, {0, 0.1f, 0},                 {0.34f, 0.045f, 0.32f},   Tint::Belt},
    {"Shirt",       PT::Capsule, PartId::Torso,  {0, 0.27f, 0},                {0.37f, 0.29f, 0.28f},    Tint::OutfitA},
    {"ChestStripe", PT::Cube,    PartId::Torso,  {0, 0.34f, 0},                {0.375f, 0.07f, 0.285f},  Tint::Accent},
    {"Neck",        PT::Sphere,  PartId::Torso,  {0, 0.53f, 0},                {0.14f, 0.1f, 0.14f},     Tint::Skin},
    {"Head",        PT::Sphere,  PartId::Head,   {0, 0.17f, 0},                {0.3f, 0.3f, 0.3f},       Tint::Skin},
    {"Nose",        PT::Sphere,  PartId::Head,   {0.15f, 0.15f, 0},            {0.07f, 0.07f, 0.07f},    Tint::Nose},
    {"EyeWhite",    PT::Sphere,  PartId::Head,   {0.122f, 0.2f, -0.07f},       {0.05f, 0.075f, 0.065f},  Tint::White},
    {"EyeWhite",    PT::Sphere,  PartId::Head,   {0.122f, 0.2f, 0.07f},        {0.05f, 0.075f, 0.065f},  Tint::White},
    {"Pupil",       PT::Sphere,  PartId::Head,   {0.145f, 0.2f, -0.07f},       {0.03f, 0.045f, 0.04f},   Tint::Pupil},
    {"Pupil",       PT::Sphere,  PartId::Head,   {0.145f, 0.2f, 0.07f},        {0.03f, 0.045f, 0.04f},   Tint::Pupil},
    {"Ear",         PT::Sphere,  PartId::Head,   {-0.005f, 0.16f, -0.07f * 2.15f}, {0.05f, 0.08f, 0.04f}, Tint::Ear},
    {"Ear",         PT::Sphere,  PartId::Head,   {-0.005f, 0.16f, 0.07f * 2.15f},  {0.05f, 0.08f, 0.04f}, Tint::Ear},
    {"Mouth",       PT::Cube,    PartId::Head,   {0.14f, 0.085f, 0},           {0.02f, 0.018f, 0.07f},   Tint::Mouth},
}};
// clang-format on

// Limb segments, per side.
enum class Limb { UpperArm, LowerArm, Thigh, Shin };

// A row names a limb without its side. BuildLimbs runs the table once per side and LimbBone picks
// the bone, so these six rows give twelve shapes.
struct LimbPiece {
    const char* Name;
    PT Shape;
    Limb Parent;
    Vec3 Pos, Scale;
    Tint Colour;  // then shaded by the side's k
};

// clang-format off
constexpr std::array<LimbPiece, 6> LimbPieces{{
    {"Sleeve",    PT::Capsule,  Limb::UpperArm, {0, -0.15f, 0}, {0.115f, 0.16f, 0.115f}, Tint::OutfitA},
    {"Forearm",   PT::Capsule,  Limb::LowerArm, {0, -0.15f, 0}, {0.09f, 0.15f, 0.09f},   Tint::Skin},
    {"Hand",      PT::Sphere,   Limb::LowerArm, {0, -0.31f, 0}, {0.11f, 0.11f, 0.11f},   Tint::Skin},
    {"ShortsLeg", PT::Capsule,  Limb::Thigh,    {0, -0.21f, 0}, {0.165f, 0.23f, 0.165f}, Tint::OutfitB},
    {"Calf",      PT::Capsule,  Limb::Shin,     {0, -0.19f, 0}, {0.12f, 0.2f, 0.12f},    Tint::Skin},
    {"Sock",      PT::Cylinder, Limb::Shin,     {0, -0.33f, 0}, {0.13f, 0.05f, 0.13f},   Tint::White},
}};
// clang-format on

PartId LimbBone(Limb limb, int side) {
    // Side 0 selects the bones ending in 0, and any other value those ending in 1. Shin leaves the
    // switch and returns below, so the function also ends in a value for an out-of-range limb.
    switch (limb) {
        case Limb::UpperArm:
            return side == 0 ? PartId::UpperArm0 : PartId::UpperArm1;
        case Limb::LowerArm:
            return side == 0 ? PartId::LowerArm0 : PartId::LowerArm1;
        case Limb::Thigh:
            return side == 0 ? PartId::Thigh0 : PartId::Thigh1;
        case Limb::Shin:
            break;
    }
    return side == 0 ? PartId::Shin0 : PartId::Shin1;
}

// Outfit, belt and accent colours follow the skin; skin tone, eyes and mouth are the same for
// every skin. The darkening of the far limbs is not done here but on top of this result, in
// BuildLimbs.
Color TintOf(Tint t, const Skin& skin) {
    switch (t) {
        case Tint::OutfitA:
            return skin.Outfit.A;
        case Tint::OutfitB:
            return skin.Outfit.B;
        case Tint::Belt:
            return Gfx::Shade(skin.Outfit.B, 0.6f);
        case Tint::Accent:
            return skin.Outfit.C;
        case Tint::Skin:
            return PlayerVisual::SkinTone;
        case Tint::Nose:
            return Gfx::Shade(PlayerVisual::SkinTone, 0.92f);
        case Tint::Ear:
            return Gfx::Shade(PlayerVisual::SkinTone, 0.9f);
        case Tint::White:
            return White;
        case Tint::Pupil:
            return {0.08f, 0.08f, 0.1f, 1};
        case Tint::Mouth:
            return {0.55f, 0.2f, 0.2f, 1};
    }
    return White;
}

// Shoe pieces: the upper colour U or the trim colour T.
struct ShoePiece {
    const char* Name;
    PT Shape;
    Vec3 Pos, Scale;
    bool Upper;
};

constexpr std::array<ShoePiece, 3> PlainShoe{{
    {"Shoe", PT::Cube, {0.05f, -0.415f, 0}, {0.26f, 0.1f, 0.13f}, true},
    {"ShoeSole", PT::Cube, {0.05f, -0.462f, 0}, {0.27f, 0.025f, 0.135f}, false},
    {"ShoeLace", PT::Cube, {0.06f, -0.38f, 0}, {0.1f, 0.02f, 0.135f}, false},
}};
constexpr std::array<ShoePiece, 3> Boot{{
    {"ShoeBoot", PT::Cube, {0.04f, -0.39f, 0}, {0.27f, 0.16f, 0.14f}, true},
    {"ShoeSole", PT::Cube, {0.05f, -0.465f, 0}, {0.28f, 0.035f, 0.145f}, false},
    {"ShoeStrip", PT::Cube, {0.1f, -0.33f, 0}, {0.02f, 0.06f, 0.145f}, false},
}};
constexpr std::array<ShoePiece, 4> HighTop{{
    {"Shoe", PT::Cube, {0.05f, -0.415f, 0}, {0.26f, 0.1f, 0.13f}, true},
    {"ShoeAnkle", PT::Cylinder, {0, -0.35f, 0}, {0.15f, 0.06f, 0.15f}, true},
    {"ShoeSole", PT::Cube, {0.05f, -0.462f, 0}, {0.27f, 0.025f, 0.135f}, false},
    {"ShoeToe", PT::Sphere, {0.16f, -0.43f, 0}, {0.08f, 0.07f, 0.12f}, false},
}};

// In the shin bone's space; the trail and its sparks both start here, so they stay together.
constexpr Vec3 HeelPoint{0.05f, -0.42f, 0};
// The trail item is recognised by this name, so the spelling must match the skin data exactly. An
// item under another name gets the ordinary trail numbers in BuildTrail.
constexpr const char* FireTrailName = "Огонь";

}  // namespace

// The table is indexed by the id's numeric value, so its order must follow the enum. An id past
// the end, or a negative one (huge once cast to size_t), gives "Bone" instead of reading outside
// the table.
const char* PartName(PartId id) {
    static constexpr std::array<const char*, 11> Names{
        "Pelvis",    "Torso",  "Head",  "UpperArm0", "LowerArm0", "UpperArm1",
        "LowerArm1", "Thigh0", "Shin0", "Thigh1",    "Shin1"};
    auto i = static_cast<size_t>(id);
    return i < Names.size() ? Names[i] : "Bone";
}

// Body, limb, shoe, hair, face and hat shapes are all made through here, so they share the same
// remaining arguments to Gfx::Prim. Without rot, an empty optional is handed on.
Object* PlayerVisual::P(PrimitiveType t, Object* parent, Vec3 pos, Vec3 scale, Color c,
                        std::optional<Quat> rot) {
    return Gfx::Prim(t, parent, pos, scale, c, false, rot, true, 0.0f);
}

// Creates the drawn bone as a child of this object, for example "Torso_Vis", and puts it at the
// source's pose at once, so it is in place before the first Follow. Chain 0 marks a bone the star
// does not spread, 1 an arm, and any other value is treated as a leg. The order of calls sets the
// index used by BoneVis.
void PlayerVisual::AddBone(PartId id, Object* src, int side, int chain, Object* chainRoot) {
    Object* self = GetObject();
    if (!self) return;
    Object* vis = self->GetScene()->Create(std::string(PartName(id)) + "_Vis", self);
    if (src) vis->SetPositionAndRotation(src->Position(), src->Rotation());
    Bone b;
    b.Id = id;
    b.Src = src;
    b.Vis = vis;
    b.Side = side;
    b.Chain = chain;
    b.ChainRoot = chain != 0 ? chainRoot : nullptr;
    bones.push_back(b);
    // This is the source body, not the drawn bone: Follow takes the twist axis from it, and
    // LateUpdate does nothing until it is set.
    if (id == PartId::Torso) torso = src;
}

// Returns the first bone added under the id, or null if there is none or its object is gone.
// Callers must check, as the Build methods do.
Object* PlayerVisual::V(PartId id) const {
    for (const Bone& b : bones)
        if (b.Id == id) return b.Vis.Get();
    return nullptr;
}

// The index is the order of the AddBone calls. The range is checked before the cast, because a
// negative index would become a huge unsigned one.
Object* PlayerVisual::BoneVis(int i) const {
    if (i < 0 || i >= BoneCount()) return nullptr;
    return bones[static_cast<size_t>(i)].Vis.Get();
}

// Trails whose object is gone are left out, so the result can be shorter than the stored list and
// its indices need not match it.
std::vector<TrailRenderer*> PlayerVisual::Trails() const {
    std::vector<TrailRenderer*> out;
    for (const auto& t : trails)
        if (TrailRenderer* r = t.Get()) out.push_back(r);
    return out;
}

std::vector<ParticleSystem*> PlayerVisual::Sparks() const {
    std::vector<ParticleSystem*> out;
    for (const auto& s : sparks)
        if (ParticleSystem* p = s.Get()) out.push_back(p);
    return out;
}

// LateUpdate calls this each frame with TrailOn, so it must stay cheap and harmless to repeat.
void PlayerVisual::SetTrails(bool on) {
    for (const auto& t : trails)
        if (TrailRenderer* r = t.Get()) r->Emitting = on;
    // The sparks go with their trail; left alone they would keep spraying through a replay.
    for (const auto& s : sparks)
        if (ParticleSystem* p = s.Get(); p && p->Emission.Enabled != on) p->Emission.Enabled = on;
}

// The clock is set on the trails that exist now. BuildSkin replaces them without carrying it over,
// so it has to be set again after a change of skin.
void PlayerVisual::SetTrailClock(std::optional<double> now) {
    for (const auto& t : trails)
        if (TrailRenderer* r = t.Get()) r->Clock = now;
}

// Clears the trails only; the spark particles already in flight are cleared separately in Restart.
void PlayerVisual::ClearTrails() {
    for (const auto& t : trails)
        if (TrailRenderer* r = t.Get()) r->Clear();
}

// Called by the controller's Respawn once the bodies stand at the spawn pose. Emission goes off
// before the bones jump there, so the jump leaves no streak across the level; the next LateUpdate
// sets it from TrailOn again.
void PlayerVisual::Restart() {
    Twist = 0;
    Star = 0;
    TrailOn = false;
    SetTrails(false);
    ClearTrails();
    for (const auto& s : sparks)
        if (ParticleSystem* p = s.Get()) p->Clear();
    // The propeller's angle is accumulated frame by frame, so it has to be put back by hand for
    // each respawn to start alike.
    if (Object* prop = propeller.Get()) prop->SetLocalRotation(Quat(1, 0, 0, 0));
    // With Twist and Star at zero, a plain copy of the source pose is what Follow would compute.
    // Without it the old pose would stay until the next LateUpdate.
    for (const Bone& b : bones)
        if (Object* src = b.Src.Get())
            if (Object* vis = b.Vis.Get())
                vis->SetPositionAndRotation(src->Position(), src->Rotation());
}

// During Playback the bones, trails and propeller are left alone, so whatever poses them then is
// not overwritten. Follow runs first, so a trail that switches on starts from this frame's foot
// position.
void PlayerVisual::LateUpdate() {
    if (!torso || Playback) return;
    Follow();
    SetTrails(TrailOn);
    if (Object* prop = propeller.Get()) prop->Rotate({0, PropellerSpeed * Time::DeltaTime, 0});
}

// Each pose is computed afresh from the source bodies and written only to the drawn bones, so
// nothing accumulates from frame to frame. The spread comes before the twist because its axis is
// the untwisted torso's right; the twist then carries the spread limbs round with the rest.
void PlayerVisual::Follow() {
    Object* t = torso.Get();
    Vec3 up = t->Up();
    // The twist axis passes through this point along the torso's up, so the torso's own origin
    // stays put while shoulders, hips and limbs go round it.
    Vec3 pivot = t->Position() + up * TwistPivotHeight;
    Quat twistRot = AngleAxis(Twist, up);
    Vec3 right = t->Right();
    // Below this the spread would be invisible, so the limb turns are skipped.
    bool star = Star > 0.001f;
    for (const Bone& b : bones) {
        Object* src = b.Src.Get();
        Object* vis = b.Vis.Get();
        if (!src || !vis) continue;
        Vec3 pos = src->Position();
        Quat rot = src->Rotation();
        if (star && b.Chain != 0)
            if (Object* root = b.ChainRoot.Get()) {
                // Star is a weight from 0 to 1: at 0.5 a limb opens by half its full angle. The
                // controller moves it by 6 per second, so a full opening takes about a sixth of a
                // second. Side 1 turns the opposite way, which opens the pair symmetrically.
                float spread = Star * (b.Chain == 1 ? ArmSpread : LegSpread);
                if (b.Side == 1) spread = -spread;
                // The same turn swings a hanging limb toward the camera but a raised one
                // (arms overhead in the star) away from it, crossing the arms: a limb above
                // the torso's horizontal turns the other way. Along the horizontal the turn
                // moves nothing, so the flip does not jump.
                if (glm::dot(-root->Up(), up) > 0) spread = -spread;
                // The same turn is applied to the position relative to the chain root and to the
                // rotation. Bones that share a root therefore move as one rigid piece, and elbow
                // and knee stay joined.
                Quat q = AngleAxis(spread, right);
                Vec3 rootPos = root->Position();
                pos = rootPos + q * (pos - rootPos);
                rot = q * rot;
            }
        // With the torso upright and Twist at 180, a point 0.15 in front of the axis lands 0.15
        // behind it, at the same height.
        pos = pivot + twistRot * (pos - pivot);
        rot = twistRot * rot;
        // The products of several float quaternions drift from unit length, which would distort
        // the shapes, hence the normalising.
        vis->SetPositionAndRotation(pos, glm::normalize(rot));
    }
}

// Replaces every shape but keeps the bones, so it can be called at any time after the AddBone
// calls. Without a scene it returns before touching the old look.
void PlayerVisual::BuildSkin(const Skin& skin) {
    Scene* scene = GetObject() ? GetObject()->GetScene() : nullptr;
    if (!scene) return;
    // The old shapes go at the end of the frame, but the frame is drawn before that: hide
    // them now so that old and new never show together.
    for (const Bone& b : bones)
        if (Object* vis = b.Vis.Get())
            for (Object* piece : std::vector<Object*>(vis->Children())) {
                // With two skin changes in one frame, the shapes of the first are still listed as
                // children; those already on their way out are not destroyed twice.
                if (piece->IsDestroying()) continue;
                piece->SetActive(false);
                scene->Destroy(piece);
            }
    // The handles of the old look are dropped here, so SetTrails and the other trail methods act
    // only on what is built below. The propeller stays null unless hat style 4 sets it again.
    trails.clear();
    sparks.clear();
    propeller = nullptr;

    BuildBody(skin);
    if (Object* head = V(PartId::Head)) {
        // The style and the colour of the hair come from two separate skin items.
        BuildHair(head, skin.Hair.Style, skin.HairColor.A);
        BuildFace(head, skin.Face);
        BuildHat(head, skin.Hat);
    }
    BuildLimbs(skin, 0, 1.0f);
    BuildLimbs(skin, 1, 0.82f);  // the far side a little darker
}

void PlayerVisual::BuildBody(const Skin& skin) {
    for (const BodyPiece& p : BodyPieces)
        if (Object* bone = V(p.Parent))
            Named(P(p.Shape, bone, p.Pos, p.Scale, TintOf(p.Colour, skin)), p.Name);
}

// k shades the whole limb, shoe included, so a leg and its shoe keep matching. Each side gets its
// own trail, so a skin normally has two.
void PlayerVisual::BuildLimbs(const Skin& skin, int side, float k) {
    for (const LimbPiece& p : LimbPieces)
        if (Object* bone = V(LimbBone(p.Parent, side)))
            Named(P(p.Shape, bone, p.Pos, p.Scale, Gfx::Shade(TintOf(p.Colour, skin), k)), p.Name);
    if (Object* shin = V(LimbBone(Limb::Shin, side))) {
        BuildShoe(shin, skin.Shoes, skin.Outfit.C, k);
        BuildTrail(shin, skin);
    }
}

// MatchOutfit replaces only the upper's colour; the trim is the shoe's own B either way. An
// unknown style falls back to the plain shoe, so the feet are never bare, whereas an unknown hair,
// face or hat style builds nothing.
void PlayerVisual::BuildShoe(Object* shin, const SkinItem& shoe, Color outfitAccent, float k) {
    Color upper = Gfx::Shade(shoe.MatchOutfit ? outfitAccent : shoe.A, k);
    Color trim = Gfx::Shade(shoe.B, k);
    // Generic because the tables differ in length, and std::array types of three and four pieces
    // are distinct.
    auto build = [&](const auto& pieces) {
        for (const ShoePiece& p : pieces)
            Named(P(p.Shape, shin, p.Pos, p.Scale, p.Upper ? upper : trim), p.Name);
    };
    switch (shoe.Style) {
        case 1:
            build(Boot);
            break;
        case 2:
            build(HighTop);
            break;
        default:
            build(PlainShoe);
            break;
    }
}

void PlayerVisual::BuildTrail(Object* shin, const Skin& skin) {
    const SkinItem& item = skin.Trail;
    // A trail that matches the outfit, or has no gradient to draw, takes the outfit's first
    // colour. The early return also means such a trail gets no sparks, whatever the item's Sparks
    // says.
    if (item.MatchOutfit || item.Gradient.empty()) {
        if (TrailRenderer* t = Fx::Trail(shin, HeelPoint, skin.Outfit.A)) trails.push_back(t);
        return;
    }
    // The fire trail gets the larger numbers, 0.2 and 0.38 instead of 0.13 and 0.32.
    bool fire = item.Name == FireTrailName;
    if (TrailRenderer* t =
            Fx::Trail(shin, HeelPoint, item.Gradient, fire ? 0.2f : 0.13f, fire ? 0.38f : 0.32f))
        trails.push_back(t);
    if (item.Sparks)
        if (ParticleSystem* s = Fx::TrailSparks(shin, HeelPoint, item.Gradient))
            sparks.push_back(s);
}

// Positions are in the head bone's space, as for the face and hat: +x is where the nose is, y is
// up and ±z are the ears, so a negative x lies at the back of the head.
void PlayerVisual::BuildHair(Object* head, int style, Color hair) {
    auto piece = [&](const char* name, PT t, Vec3 pos, Vec3 scale,
                     std::optional<Quat> rot = std::nullopt) {
        Named(P(t, head, pos, scale, hair, rot), name);
    };
    switch (style) {
        case 0:  // short
            piece("HairCap", PT::Sphere, {-0.01f, 0.25f, 0}, {0.31f, 0.2f, 0.31f});
            piece("HairBack", PT::Cube, {-0.1f, 0.2f, 0}, {0.12f, 0.14f, 0.28f});
            break;
        case 1:  // spikes
            piece("HairCap", PT::Sphere, {0, 0.27f, 0}, {0.3f, 0.15f, 0.3f});
            // Nine spikes 40° apart close the full circle. The tilt follows the angle so that each
            // leans outward: the first, at x = 0.09 and z = 0, is turned −25° about z, toward +x.
            for (int i = 0; i < 9; ++i) {
                float a = 40.0f * static_cast<float>(i);
                piece("HairSpike", PT::Cube, {CosDeg(a) * 0.09f, 0.33f, SinDeg(a) * 0.09f},
                      {0.05f, 0.09f, 0.05f}, Euler(25.0f * SinDeg(a), 0, -25.0f * CosDeg(a)));
            }
            break;
        case 2:  // crest
            // Seven blocks run from x = −0.12 to 0.12, and the height falls from 0.33 in the
            // middle to 0.30 at both ends. Each is 0.045 long at a spacing of 0.04, so they
            // overlap and show no gaps.
            for (int i = -3; i <= 3; ++i)
                piece("HairCrest", PT::Cube,
                      {0.04f * static_cast<float>(i),
                       0.33f - 0.01f * static_cast<float>(std::abs(i)), 0},
                      {0.045f, 0.16f, 0.05f});
            break;
        case 3:  // ponytail
            piece("HairCap", PT::Sphere, {-0.01f, 0.25f, 0}, {0.31f, 0.2f, 0.31f});
            piece("HairTail", PT::Capsule, {-0.2f, 0.16f, 0}, {0.08f, 0.12f, 0.08f},
                  Euler(0, 0, -30));
            break;
        case 4:  // curls
            piece("HairCap", PT::Sphere, {-0.01f, 0.25f, 0}, {0.3f, 0.18f, 0.3f});
            // Ten curls 36° apart, on a ring shifted back by 0.02. The doubled angle makes the
            // height rise and fall twice round the head, by up to 0.03, so the ring does not look
            // flat.
            for (int i = 0; i < 10; ++i) {
                float a = 36.0f * static_cast<float>(i);
                piece("HairCurl", PT::Sphere,
                      {CosDeg(a) * 0.13f - 0.02f, 0.27f + 0.03f * SinDeg(2 * a), SinDeg(a) * 0.13f},
                      {0.11f, 0.11f, 0.11f});
            }
            break;
        case 5:  // long
            piece("HairCap", PT::Sphere, {-0.01f, 0.25f, 0}, {0.31f, 0.2f, 0.31f});
            piece("HairBack", PT::Cube, {-0.12f, 0.08f, 0}, {0.1f, 0.34f, 0.3f});
            piece("HairSide", PT::Cube, {-0.02f, 0.08f, 0.14f}, {0.14f, 0.3f, 0.04f});
            piece("HairSide", PT::Cube, {-0.02f, 0.08f, -0.14f}, {0.14f, 0.3f, 0.04f});
            break;
        default:
            break;  // bald
    }
}

// Parts that lie over one another are set at growing x, so the outer one is seen: the mask is at
// 0.152 and its eyes at 0.168. A change to one layer has to keep that order.
void PlayerVisual::BuildFace(Object* head, const SkinItem& face) {
    Color a = face.A, b = face.B;
    auto piece = [&](const char* name, PT t, Vec3 pos, Vec3 scale, Color c,
                     std::optional<Quat> rot = std::nullopt) {
        Named(P(t, head, pos, scale, c, rot), name);
    };
    // A cylinder's axis is its y; a quarter turn about z lays it along x, so the round end faces
    // forward.
    const Quat forward = Euler(0, 0, 90);
    switch (face.Style) {
        case 1:  // dark glasses
            for (float z : {0.07f, -0.07f})
                piece("FaceLens", PT::Cube, {0.158f, 0.2f, z}, {0.02f, 0.06f, 0.085f}, a);
            piece("FaceBridge", PT::Cube, {0.158f, 0.215f, 0}, {0.02f, 0.015f, 0.06f}, b);
            for (float z : {0.15f, -0.15f})
                piece("FaceArm", PT::Cube, {0.07f, 0.21f, z}, {0.18f, 0.015f, 0.01f}, b);
            break;
        case 2:  // round glasses
            for (float z : {0.07f, -0.07f}) {
                // The rim is a full disc, not a ring. The smaller lens sits 0.004 further forward
                // and covers its middle, which leaves only the edge showing.
                piece("FaceRim", PT::Cylinder, {0.158f, 0.2f, z}, {0.075f, 0.006f, 0.075f}, a,
                      forward);
                piece("FaceLens", PT::Cylinder, {0.162f, 0.2f, z}, {0.06f, 0.004f, 0.06f}, b,
                      forward);
            }
            piece("FaceBridge", PT::Cube, {0.16f, 0.205f, 0}, {0.01f, 0.01f, 0.07f}, a);
            break;
        case 3:  // sport visor
            piece("FaceBand", PT::Cylinder, {0, 0.2f, 0}, {0.315f, 0.02f, 0.315f}, a);
            piece("FaceVisor", PT::Cube, {0.158f, 0.2f, 0}, {0.025f, 0.065f, 0.22f}, b);
            break;
        case 4:  // hero mask
            piece("FaceBand", PT::Cylinder, {0, 0.2f, 0}, {0.312f, 0.03f, 0.312f}, a);
            piece("FaceMask", PT::Cube, {0.152f, 0.2f, 0}, {0.025f, 0.075f, 0.22f}, a);
            for (float z : {0.07f, -0.07f})
                piece("FaceEye", PT::Sphere, {0.168f, 0.2f, z}, {0.02f, 0.035f, 0.05f}, b);
            break;
        case 5:  // ninja
            // The wrap at y = 0.1 and the band at 0.31 leave the eyes, at 0.2, uncovered between
            // them.
            piece("FaceWrap", PT::Cylinder, {0, 0.1f, 0}, {0.315f, 0.065f, 0.315f}, a);
            piece("FaceBand", PT::Cylinder, {0, 0.31f, 0}, {0.3f, 0.05f, 0.3f}, a);
            piece("FaceKnot", PT::Cube, {-0.17f, 0.3f, 0}, {0.12f, 0.03f, 0.06f}, a,
                  Euler(0, 0, 20));
            break;
        case 6:  // moustache
            // The sign mirrors both the offset and the tilt, so the two halves are symmetrical
            // about the middle of the face.
            for (float side : {1.0f, -1.0f})
                piece("FaceMoustache", PT::Capsule, {0.155f, 0.115f, 0.035f * side},
                      {0.025f, 0.035f, 0.025f}, a, Euler(70.0f * side, 0, 0));
            break;
        case 7:  // clown nose
            piece("FaceNose", PT::Sphere, {0.165f, 0.15f, 0}, {0.085f, 0.085f, 0.085f}, a);
            break;
        case 8:  // ski goggles
            // Strap and frame have fixed colours; the item's two colours go to the lens and its
            // glint.
            piece("FaceStrap", PT::Cylinder, {0, 0.21f, 0}, {0.318f, 0.025f, 0.318f},
                  Gfx::Hex("#1A1A1F"));
            piece("FaceFrame", PT::Cube, {0.155f, 0.21f, 0}, {0.035f, 0.085f, 0.24f},
                  Gfx::Hex("#F2F2F2"));
            piece("FaceLens", PT::Cube, {0.172f, 0.21f, 0}, {0.008f, 0.07f, 0.22f}, a);
            piece("FaceGlint", PT::Cube, {0.175f, 0.21f, 0}, {0.006f, 0.035f, 0.22f}, b);
            break;
        default:
            break;  // none
    }
}

// The hair stays in place under a hat, so a crown has to be sized for it: the cap's is 0.33 wide
// over a hair cap of 0.31.
void PlayerVisual::BuildHat(Object* head, const SkinItem& hat) {
    Color a = hat.A, b = hat.B;
    // Unlike the hair and face helpers, this one takes a parent, which lets the propeller's blades
    // hang on their own turning object; null means the head.
    auto piece = [&](const char* name, PT t, Vec3 pos, Vec3 scale, Color c,
                     std::optional<Quat> rot = std::nullopt, Object* parent = nullptr) {
        return Named(P(t, parent ? parent : head, pos, scale, c, rot), name);
    };
    switch (hat.Style) {
        case 1:  // cap
            piece("HatCrown", PT::Sphere, {0, 0.28f, 0}, {0.33f, 0.19f, 0.33f}, a);
            piece("HatPeak", PT::Cube, {0.18f, 0.26f, 0}, {0.2f, 0.025f, 0.25f}, a);
            piece("HatButton", PT::Sphere, {0, 0.375f, 0}, {0.04f, 0.04f, 0.04f}, b);
            break;
        case 2:  // beanie
            piece("HatCrown", PT::Sphere, {0, 0.28f, 0}, {0.335f, 0.26f, 0.335f}, a);
            piece("HatCuff", PT::Cylinder, {0, 0.22f, 0}, {0.345f, 0.035f, 0.345f}, b);
            piece("HatPompom", PT::Sphere, {0, 0.43f, 0}, {0.11f, 0.11f, 0.11f}, b);
            break;
        case 3: {  // headphones
            piece("HatBand", PT::Cube, {0, 0.335f, 0}, {0.05f, 0.03f, 0.33f}, a);
            // Lays the cylinder's axis along z, so the cups press against the ears.
            const Quat sideways = Euler(90, 0, 0);
            for (float z : {0.16f, -0.16f}) {
                piece("HatCup", PT::Cylinder, {0, 0.18f, z}, {0.13f, 0.035f, 0.13f}, a, sideways);
                // Scaling z instead of adding to it moves the pad outward on both sides: ±0.16
                // becomes about ±0.179.
                piece("HatPad", PT::Cylinder, {0, 0.18f, 1.12f * z}, {0.09f, 0.01f, 0.09f}, b,
                      sideways);
            }
            break;
        }
        case 4: {  // propeller
            piece("HatCrown", PT::Sphere, {0, 0.28f, 0}, {0.33f, 0.22f, 0.33f}, a);
            piece("HatStem", PT::Cylinder, {0, 0.41f, 0}, {0.025f, 0.04f, 0.025f}, b);
            // An empty object serves as the hub. LateUpdate turns only this one, so both blades
            // spin together while the stem stands still. As a child of the head bone it goes with
            // the other shapes when the skin is rebuilt.
            Object* prop = head->GetScene()->Create("Propeller", head);
            prop->SetLocalPosition({0, 0.45f, 0});
            propeller = prop;
            piece("HatBlade", PT::Cube, {0, 0, 0}, {0.42f, 0.012f, 0.06f}, b, std::nullopt, prop);
            // The second blade is the first with its x and z sizes swapped, which makes the cross
            // without a rotation.
            piece("HatBlade", PT::Cube, {0, 0, 0}, {0.06f, 0.012f, 0.42f}, Gfx::Hex("#2E6BFF"),
                  std::nullopt, prop);
            break;
        }
        case 5:  // cowboy
            piece("HatBrim", PT::Cylinder, {0, 0.29f, 0}, {0.52f, 0.015f, 0.52f}, a);
            piece("HatCrown", PT::Cylinder, {0, 0.38f, 0}, {0.27f, 0.09f, 0.27f}, a);
            piece("HatBand", PT::Cylinder, {0, 0.31f, 0}, {0.28f, 0.02f, 0.28f}, b);
            break;
        case 6:  // helmet
            piece("HatShell", PT::Sphere, {-0.01f, 0.19f, 0}, {0.36f, 0.35f, 0.36f}, a);
            piece("HatVisor", PT::Cube, {0.16f, 0.19f, 0}, {0.05f, 0.11f, 0.25f}, b);
            piece("HatStripe", PT::Cube, {-0.01f, 0.36f, 0}, {0.3f, 0.02f, 0.06f},
                  Gfx::Hex("#B0FC0D"));
            break;
        case 7:  // top hat
            piece("HatBrim", PT::Cylinder, {0, 0.3f, 0}, {0.38f, 0.012f, 0.38f}, a);
            piece("HatCrown", PT::Cylinder, {0, 0.46f, 0}, {0.25f, 0.16f, 0.25f}, a);
            piece("HatBand", PT::Cylinder, {0, 0.35f, 0}, {0.26f, 0.03f, 0.26f}, b);
            break;
        case 8:  // crown
            piece("HatRing", PT::Cylinder, {0, 0.33f, 0}, {0.27f, 0.05f, 0.27f}, a);
            // Six points 60° apart on a ring of radius 0.12; the second, at 60°, stands at x =
            // 0.06 and z ≈ 0.104. The 45° tilt turns an edge of the cube upward as the tip, the
            // yaw of −th makes it face outward, and the jewel sits 0.06 above the point's centre.
            for (int e = 0; e < 6; ++e) {
                float th = 60.0f * static_cast<float>(e);
                piece("HatPoint", PT::Cube, {CosDeg(th) * 0.12f, 0.41f, SinDeg(th) * 0.12f},
                      {0.05f, 0.08f, 0.05f}, a, Euler(0, -th, 45));
                piece("HatJewel", PT::Sphere, {CosDeg(th) * 0.12f, 0.47f, SinDeg(th) * 0.12f},
                      {0.035f, 0.035f, 0.035f}, b);
            }
            break;
        default:
            break;  // none
    }
}

}  // namespace tw
