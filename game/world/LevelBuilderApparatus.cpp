// Apparatus: trampolines, fixed bars, trapezes, movers and what hangs on them.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Scene.h"
#include "game/core/MapInfo.h"
#include "game/world/Bar.h"
#include "game/world/Gfx.h"
#include "game/world/LevelBuilder.h"
#include "game/world/Mover.h"
#include "game/world/Surface.h"
#include "game/world/Swinger.h"
#include "game/world/Trampoline.h"

namespace tw {

namespace {

constexpr auto Cube = PrimitiveType::Cube;
constexpr auto Sphere = PrimitiveType::Sphere;
constexpr auto Cylinder = PrimitiveType::Cylinder;
constexpr auto None = std::nullopt;

// Cylinders stand along y; this lays them along z.
Quat AlongZ() {
    return AngleAxis(90, {1, 0, 0});
}

RigidBody* KinematicBody(Object* o) {
    auto* rb = o->Add<RigidBody>();
    rb->SetKinematic(true);
    rb->SetInterpolation(true);
    return rb;
}

}  // namespace

// Needs root to be set, and info too when no frameColor is given. The collider and the visual are
// separate children, so one can move without the other.
Trampoline* LevelBuilder::Tramp(float x, float top, float width, float min, float max, float boost,
                                float push, Object* parent, bool legs,
                                std::optional<Color> frameColor) {
    Scene* scene = root->GetScene();
    Object* t = scene->Create("Trampoline", parent ? parent : root);
    if (!parent) t->SetPosition({x, top, 0});
    auto* tramp = t->Add<Trampoline>();
    tramp->MinBounce = min;
    tramp->MaxBounce = max;
    tramp->Boost = boost;
    tramp->Push = push;
    Color fc = frameColor ? *frameColor : info->Accent;
    tramp->Glow = fc;

    // The bed's top face is the trampoline's origin. Its collider stays put while the visual
    // dips, so the athlete always meets the same surface.
    Object* bed = scene->Create("MatCollider", t);
    // Centred 0.1 down and 0.2 thick, so the top face lies exactly at the origin's height.
    bed->Add<BoxCollider>(Vec3(width, 0.2f, 2), Vec3(0, -0.1f, 0));
    auto* surface = bed->Add<Surface>();
    surface->Kind = SurfaceKind::Trampoline;
    surface->Tramp = tramp;

    Object* visual = scene->Create("MatVisual", t);
    Gfx::Prim(Cube, visual, {0, -0.03f, 0.1f}, {width - 0.3f, 0.05f, 1.35f}, MatBlack);
    // The glowing patch tops out at -0.004, just above the mat's -0.005, so the two faces do not
    // flicker against each other.
    Gfx::Prim(Cube, visual, {0, -0.01f, 0.1f}, {0.35f * width, 0.012f, 0.35f},
              MatBlack + (fc - MatBlack) * 0.5f, false, None, false, 0.8f);
    tramp->Init(visual);

    // The rails are centred on z = 0.1, like the visible mat. The darker trim is 0.02 larger each
    // way, so it shows around the rail's lower edge.
    for (float z : {-0.72f, 0.92f}) {
        Gfx::Prim(Cube, t, {0, -0.04f, z}, {width + 0.1f, 0.16f, 0.2f}, fc);
        Gfx::Prim(Cube, t, {0, -0.115f, z}, {width + 0.12f, 0.03f, 0.22f}, Gfx::Shade(fc, 0.7f),
                  false, None, false);
    }
    // 1.84 is the 1.64 between the rails plus one rail depth of 0.2, so the side pieces end flush
    // with the rails' outer faces.
    for (float s : {-1.0f, 1.0f})
        Gfx::Prim(Cube, t, {s * width / 2, -0.04f, 0.1f}, {0.2f, 0.16f, 1.84f}, fc);

    // Short springs bridge the gap between the front rail and the mat. Each position is computed
    // from i, so rounding does not build up. Width 2.8 starts at -1.1 and stops before 1.2, which
    // gives eight springs, the last at 1.14.
    for (int i = 0;; ++i) {
        float sx = -width / 2 + 0.3f + 0.32f * i;
        if (sx >= width / 2 - 0.2f - StepSlack) break;
        Gfx::Prim(Cylinder, t, {sx, -0.03f, -0.6f}, {0.035f, 0.07f, 0.035f}, Metal, false, AlongZ(),
                  false);
    }

    if (legs) {
        std::vector<float> xs;
        // A wide bed gets a middle pair of legs: width 6 puts them at -2.8, 0 and 2.8. Narrower
        // beds have two pairs, at most 1.2 from the centre.
        if (width > 4) {
            xs = {-width / 2 + 0.2f, 0, width / 2 - 0.2f};
        } else {
            float b = std::min(width / 2 - 0.2f, 1.2f);
            xs = {-b, b};
        }
        // The legs have a fixed length, from the frame's underside at -0.12 down to -0.72,
        // whatever top is. With top at 0.6 they end slightly below y = 0.
        for (float lx : xs)
            for (float z : {-0.72f, 0.92f})
                Gfx::Prim(Cylinder, t, {lx, -0.42f, z}, {0.08f, 0.3f, 0.08f}, MatBlack);
    }
    return tramp;
}

// No body is assigned, so Rb stays empty and marks the bar as fixed.
Bar* LevelBuilder::BarAt(float x, float y, float postBottom, Color c) {
    Object* o = root->GetScene()->Create("Bar", root);
    o->SetPosition({x, y, 0});
    Bar* bar = o->Add<Bar>();
    BarVisual(o);
    float h = y - postBottom;
    // Centred half their height below the bar, the posts run from the bar to postBottom: y = 6.5
    // over 0 gives posts 6.5 high centred at 3.25.
    for (float z : {-0.9f, 0.9f}) Gfx::Prim(Cube, o, {0, -h / 2, z}, {0.12f, h, 0.12f}, c);
    return bar;
}

void LevelBuilder::BarVisual(Object* t) {
    Gfx::Prim(Cylinder, t, {0, 0, 0}, {0.08f, 0.9f, 0.08f}, Color(0.9f, 0.9f, 0.94f, 1), false,
              AlongZ());
    for (float z : {-0.55f, 0.55f})
        Gfx::Prim(Cylinder, t, {0, 0, z}, {0.12f, 0.05f, 0.12f}, info->Accent, false, AlongZ());
}

Bar* LevelBuilder::SwingBar(float pivotX, float pivotY, float len, float ampDeg, float period,
                            float phase) {
    Object* o = root->GetScene()->Create("Trapeze", root);
    RigidBody* rb = KinematicBody(o);
    Bar* bar = o->Add<Bar>();
    // Links the bar to its moving body, which tells it apart from a fixed one.
    bar->Rb = rb;
    BarVisual(o);
    Color rope = Gfx::Hex("#D8C8A8");
    // A cylinder is 2 tall at scale 1, so half of len as both centre and scale makes the rope run
    // from the bar up to len above it.
    for (float z : {-0.8f, 0.8f})
        Gfx::Prim(Cylinder, o, {0, len / 2, z}, {0.025f, len / 2, 0.025f}, rope, false, None,
                  false);
    o->Add<Swinger>()->Init({pivotX, pivotY, 0}, len, ampDeg, period, phase);
    // Parented to root, not to the trapeze, so the support stays still while the bar swings. Its
    // underside is at pivotY.
    Gfx::Prim(Cube, root, {pivotX, pivotY + 0.1f, 0}, {0.5f, 0.2f, 2}, MatBlack);
    return bar;
}

// Draws nothing itself; whatever should ride along is created with the returned object as its
// parent.
Object* LevelBuilder::MoverRoot(Vec3 pos, Vec3 amp, float period, float phase) {
    Object* o = root->GetScene()->Create("Mover", root);
    o->SetPosition(pos);
    KinematicBody(o);
    o->Add<Mover>()->Init(amp, period, phase);
    return o;
}

void LevelBuilder::Cable(Object* parent, float length) {
    // The cables rise from the parent's origin to length above it, on either side of z = 0.1,
    // where the trampoline's frame is centred.
    for (float z : {-0.6f, 0.8f})
        Gfx::Prim(Cylinder, parent, {0, length / 2, z}, {0.03f, length / 2, 0.03f}, MatBlack, false,
                  None, false);
    Gfx::Prim(Cube, parent, {0, -0.25f, 0.1f}, {0.3f, 0.3f, 1.6f}, Gfx::Hex("#D9A520"));
}

void LevelBuilder::Buoy(Object* parent) {
    Gfx::Prim(Cylinder, parent, {0, -0.45f, 0.1f}, {2.2f, 0.25f, 1.6f}, Gfx::Hex("#FF5A5F"));
    // Slightly wider than the float, so the white band shows around it.
    Gfx::Prim(Cylinder, parent, {0, -0.3f, 0.1f}, {2.25f, 0.06f, 1.65f}, White);
}

void LevelBuilder::Thrusters(Object* parent) {
    for (float s : {-1.0f, 1.0f}) {
        Gfx::Prim(Cylinder, parent, {1.1f * s, -0.45f, 0.1f}, Vec3(0.3f), Metal);
        // The flame reaches up to -0.6, inside the nozzle that ends at -0.75, so no gap shows. Its
        // glow also stops it casting a shadow.
        Gfx::Prim(Sphere, parent, {1.1f * s, -0.8f, 0.1f}, {0.25f, 0.4f, 0.25f}, info->Accent,
                  false, None, false, 2.5f);
    }
}

void LevelBuilder::Balloons(Object* parent) {
    const Color colours[3] = {Gfx::Hex("#FF6B8A"), Gfx::Hex("#FFD93D"), Gfx::Hex("#6BCBFF")};
    for (int i = 0; i < 3; ++i) {
        // Gives x = -0.9, 0 and 0.9; balloons 0.8 wide then leave 0.1 between neighbours.
        float x = -0.9f + 0.9f * i;
        // The string ends at 2.8, inside the balloon, whose lowest point is 2.6.
        Gfx::Prim(Cylinder, parent, {x, 1.4f, 1.2f}, {0.015f, 1.4f, 0.015f}, White, false, None,
                  false);
        Gfx::Prim(Sphere, parent, {x, 3.1f, 1.2f}, {0.8f, 1, 0.8f}, colours[i]);
    }
}

}  // namespace tw
