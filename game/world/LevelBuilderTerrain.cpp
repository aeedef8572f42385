// Terrain: solid blocks, ground, water, the platform styles, the finish and the island tree.
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/DetMath.h"
#include "engine/scene/Scene.h"
#include "game/core/MapInfo.h"
#include "game/world/Gfx.h"
#include "game/world/Level.h"
#include "game/world/LevelBuilder.h"
#include "game/world/Spin.h"
#include "game/world/Surface.h"

namespace tw {

namespace {

// Builds what the athlete stands on, from plain ground to ice and floating islands. Solid makes
// the one block that carries a collider and a Surface; the methods above it add trim, lights and
// posts that are only seen. Most styles go through Platform, whose block spans z = -1 to 2 with
// its walking face at top, and details on the front sit just before z = -1. The methods need root
// set beforehand, Ground also level, and some info. Foam, trees, windows, boulders and icicles
// draw from the builder's random sequence, so changing their number shifts what is placed later.
constexpr auto Cube = PrimitiveType::Cube;
constexpr auto Sphere = PrimitiveType::Sphere;
constexpr auto Cylinder = PrimitiveType::Cylinder;
constexpr auto None = std::nullopt;

}  // namespace

// The base of every piece that can be stood on. Without a dust colour of its own, a block raises
// dust in a lighter shade of its body colour. The object is returned so that callers can change
// its material or surface, as Ground and IcePlatform do.
Object* LevelBuilder::Solid(Vec3 center, Vec3 size, Color c, SurfaceKind kind,
                            std::optional<Color> dust) {
    Object* o = Gfx::Prim(Cube, root, center, size, c, true);
    auto* s = o->Add<Surface>();
    s->Kind = kind;
    s->DustColor = dust ? *dust : Lighten(c, 0.35f);
    return o;
}

void LevelBuilder::Ground(float x0, float x1, Color c, bool deadly, std::optional<Color> dust) {
    float w = x1 - x0, cx = (x0 + x1) / 2;
    // The slab is 1 m thick with its top at y = 0, and runs from z = -3 to 31.
    Object* slab = Solid({cx, -0.5f, 14}, {w, 1, 34}, c, SurfaceKind::Ground, dust);
    // The texture repeats every 3 m along the track and in depth.
    auto look = Gfx::TexMat(c, Gfx::GroundTex(), {w / 3, 34.0f / 3.0f});
    slab->Get<MeshRenderer>()->SetSharedMaterial(look);
    // The slab starts 3 m in front of the track, but the camera stands up to 18 m back and
    // looks down: the same grass runs on toward it, seen only (its bands line up with the
    // slab's), so the view never ends in the sky's underside.
    Object* apron = Gfx::Prim(Cube, root, {cx, -0.5f, -3 - ApronDepth / 2}, {w, 1, ApronDepth}, c,
                              false, None, false);
    apron->Get<MeshRenderer>()->SetSharedMaterial(look);
    // A lighter strip along the track from z = -0.9 to 1.7. Its top is 4 mm above the slab, so the
    // two faces do not flicker through each other.
    Gfx::Prim(Cube, root, {cx, 0.002f, 0.4f}, {w, 0.004f, 2.6f}, Lighten(c, 0.12f), false, None,
              false);
    // One flag serves the whole level, so with several Ground calls the last one decides.
    level->GroundIsDeath = deadly;
}

void LevelBuilder::Water(float x0, float x1, float top) {
    float w = x1 - x0, cx = (x0 + x1) / 2;
    const Color blue = Gfx::Hex("#1E90D6");
    // A block 2 m thick whose upper face is at top, from z = -5 to 45; the apron below continues
    // it from -5 toward the camera.
    Solid({cx, top - 1, 20}, {w, 2, 50}, blue, SurfaceKind::Water);
    // As the ground's apron: the water reaches the camera.
    Gfx::Prim(Cube, root, {cx, top - 1, -5 - ApronDepth / 2}, {w, 2, ApronDepth}, blue, false, None,
              false);
    Color foam = Gfx::Hex("#BFE9FF");
    for (float x = x0; x < x1; x += R(1.5f, 3)) {
        float z = R(-0.5f, 30);
        float length = R(0.6f, 1.6f);
        Gfx::Prim(Cube, root, {x, top + 0.01f, z}, {length, 0.02f, 0.12f}, foam, false, None,
                  false);
    }
}

void LevelBuilder::Platform(float x0, float x1, float top, Color c, float bottom,
                            SurfaceKind kind) {
    float w = x1 - x0, cx = (x0 + x1) / 2;
    // The thickness is measured down from top and is at least 0.2 m, so the walking height holds
    // even if bottom is equal or higher: top = 1 with bottom = 1 gives a block from 0.8 to 1.
    float h = std::max(top - bottom, 0.2f);
    Solid({cx, top - h / 2, 0.5f}, {w, h, 3}, c, kind);
    // The darker lip sticks out 5 cm on each side and ends 1 cm above the block; the collider
    // stays at top.
    Gfx::Prim(Cube, root, {cx, top - 0.04f, 0.5f}, {w + 0.1f, 0.1f, 3.1f}, Gfx::Shade(c, 0.75f));
}

// Stands four posts inside the corners of a platform's footprint, from bottom to top. Here top is
// the underside of what they carry, so callers subtract the deck's thickness. A height of 5 cm or
// less gives no posts.
void LevelBuilder::Posts(float x0, float x1, float top, float bottom, Color c) {
    float h = top - bottom;
    if (h <= 0.05f + StepSlack) return;
    for (float x : {x0 + 0.15f, x1 - 0.15f})
        for (float z : {-0.7f, 1.7f})
            Gfx::Prim(Cube, root, {x, bottom + h / 2, z}, {0.15f, h, 0.15f}, c);
}

void LevelBuilder::Pier(float x0, float x1, float top, Color wood, SurfaceKind kind) {
    float bottom = top - 0.3f;
    Platform(x0, x1, top, wood, bottom, kind);
    Color seam = Gfx::Shade(wood, 0.7f);
    for (int i = 0;; ++i) {
        float x = x0 + 0.1f + 0.35f * i;
        if (x >= x1 - StepSlack) break;
        Gfx::Prim(Cube, root, {x, top + 0.005f, 0.5f}, {0.03f, 0.01f, 3}, seam, false, None, false);
    }
    // The posts go down to y = -2, below the beach's water surface at -0.2, so their ends stay
    // hidden.
    Posts(x0, x1, bottom, -2, Gfx::Shade(wood, 0.6f));
}

void LevelBuilder::Pedestal(float x0, float x1, float top, Color c, Color trim, SurfaceKind kind) {
    float w = x1 - x0, cx = (x0 + x1) / 2;
    Platform(x0, x1, top, c, 0, kind);
    if (top - 0.3f > 0.6f)
        for (int i = 0;; ++i) {
            // Bands start at 0.6 and repeat every 1.2 m until 0.3 m below the top, which leaves
            // room for the row of bulbs. A pedestal with top = 5 gets them at 0.6, 1.8, 3.0 and
            // 4.2.
            float y = 0.6f + 1.2f * i;
            if (y >= top - 0.3f - StepSlack) break;
            Gfx::Prim(Cube, root, {cx, y, -1.02f}, {w, 0.12f, 0.04f}, trim, false, None, false);
        }
    Color bulb = Gfx::Hex("#FFF2B0");
    for (int i = 0;; ++i) {
        float x = x0 + 0.3f + 0.6f * i;
        if (x >= x1 - StepSlack) break;
        Gfx::Prim(Sphere, root, {x, top - 0.25f, -1.05f}, Vec3(0.13f), bulb, false, None, false, 2);
    }
}

void LevelBuilder::Station(float x0, float x1, float top, Color hull) {
    float cx = (x0 + x1) / 2;
    Platform(x0, x1, top, hull, top - 0.8f, SurfaceKind::Platform);
    for (int i = 0;; ++i) {
        float x = x0 + 0.3f + 0.7f * i;
        if (x >= x1 - StepSlack) break;
        Gfx::Prim(Cube, root, {x, top - 0.4f, -1.02f}, {0.3f, 0.12f, 0.04f}, info->Accent, false,
                  None, false, 1.8f);
    }
    // The nozzle hangs from the hull's underside, 0.8 below top, down to 1.6 below, where the
    // glowing ball marks its mouth.
    Gfx::Prim(Cylinder, root, {cx, top - 1.2f, 0.5f}, {0.6f, 0.4f, 0.6f}, Gfx::Shade(hull, 0.7f));
    Gfx::Prim(Sphere, root, {cx, top - 1.6f, 0.5f}, {0.5f, 0.3f, 0.5f}, info->Accent, false, None,
              false, 2);
}

void LevelBuilder::Asteroid(float x0, float x1, float top, Color rock) {
    float w = x1 - x0, cx = (x0 + x1) / 2;
    // The flat block carries the landing. The ball below stays 0.1 m under top, so the round shape
    // never rises through the walking face.
    Solid({cx, top - 0.5f, 0.5f}, {w, 1, 3}, rock, SurfaceKind::Platform);
    Gfx::Prim(Sphere, root, {cx, top - 1.2f, 0.5f}, {w * 1.05f, 2.2f, 3}, Gfx::Shade(rock, 0.85f));
    Color boulder = Gfx::Shade(rock, 0.65f);
    for (int i = 0; i < 4; ++i) {
        float dx = R(-0.4f * w, 0.4f * w);
        // With a radius of at most 0.225, no boulder reaches forward to z = 0, the line the spawn
        // points lie on. They have no collider, so they cannot trip anyone.
        float z = R(0.3f, 1.6f);
        float s = R(0.2f, 0.45f);
        Gfx::Prim(Sphere, root, {cx + dx, top - 0.05f, z}, Vec3(s), boulder, false, None, false);
    }
}

void LevelBuilder::Island(float x0, float x1, float top, SurfaceKind kind) {
    float w = x1 - x0, cx = (x0 + x1) / 2;
    Color earth = Gfx::Hex("#8B6B4A");
    Solid({cx, top - 0.5f, 0.5f}, {w, 1, 3}, earth, kind, Gfx::Hex("#C9E8B5"));
    Gfx::Prim(Cube, root, {cx, top - 0.06f, 0.5f}, {w + 0.15f, 0.14f, 3.15f}, info->GroundColor);
    Gfx::Prim(Sphere, root, {cx, top - 1.1f, 0.5f}, {w * 0.95f, 1.8f, 2.8f}, earth);
    Gfx::Prim(Sphere, root, {cx, top - 2, 0.5f}, {w * 0.5f, 1.6f, 1.8f}, Gfx::Shade(earth, 0.85f));
    // Only islands wider than 3.5 m get a tree: one from 3.2 to 7 does, one from 9.2 to 12.2 does
    // not. Tree takes two draws, so resizing an island across this limit changes everything random
    // after it.
    if (w > 3.5f) Tree(x0 + 0.6f, top, 2.2f, 2.5f);
}

void LevelBuilder::Tree(float x, float baseY, float z, float h) {
    Gfx::Prim(Cylinder, root, {x, baseY + h / 2, z}, {0.3f, h / 2, 0.3f}, Gfx::Hex("#7A5232"));
    float t = R(0, 1);
    float s = R(1.8f, 2.8f);
    Color leaf = Blend(Gfx::Hex("#3E9E4A"), Gfx::Hex("#7AC74F"), t);
    // The crown's centre rises with its size, so its underside lies 0.15s below the trunk's end
    // and covers it: for h = 2.5 and s = 2 it starts at 2.2.
    Gfx::Prim(Sphere, root, {x, baseY + h + 0.35f * s, z}, Vec3(s), leaf);
    Gfx::Prim(Sphere, root, {x + 0.3f * s, baseY + h + 0.1f * s, z - 0.2f}, Vec3(0.7f * s),
              Gfx::Shade(leaf, 0.9f));
}

void LevelBuilder::Building(float x0, float x1, float top, Color wall) {
    float w = x1 - x0;
    Platform(x0, x1, top, wall, -25, SurfaceKind::Platform);
    Color lit = Gfx::Hex("#FFD27A"), dark = Gfx::Shade(wall, 0.6f);
    // Window rows go down to y = -12 although the walls reach -25. A roof at 0 and 5.5 m wide gets
    // seven rows of five. Each window takes one draw, lit or dark, so a building's size decides
    // how far the random sequence moves on.
    for (int row = 0;; ++row) {
        float y = top - 1.5f - 1.6f * row;
        if (y <= -12 + StepSlack) break;
        for (int i = 0;; ++i) {
            float x = x0 + 0.6f + 1.1f * i;
            if (x >= x1 - 0.4f - StepSlack) break;
            bool on = rng.Value() < 0.4f;
            Gfx::Prim(Cube, root, {x, y, -1.02f}, {0.55f, 0.8f, 0.04f}, on ? lit : dark, false,
                      None, false, on ? 1.3f : 0.0f);
        }
    }
    if (w > 3) Gfx::Prim(Cube, root, {x0 + 0.9f, top + 0.35f, 1.5f}, {0.9f, 0.7f, 0.9f}, Metal);
    Gfx::Prim(Cylinder, root, {x1 - 0.5f, top + 1, 1.6f}, {0.05f, 1, 0.05f}, Metal, false, None,
              false);
    Gfx::Prim(Sphere, root, {x1 - 0.5f, top + 2, 1.6f}, Vec3(0.14f), Gfx::Hex("#FF4F4F"), false,
              None, false, 2);
}

void LevelBuilder::Scaffold(float x0, float x1, float top, Color steel) {
    float w = x1 - x0, cx = (x0 + x1) / 2;
    Platform(x0, x1, top, Gfx::Hex("#9C7A54"), top - 0.25f, SurfaceKind::Platform);
    Posts(x0, x1, top - 0.25f, 0, steel);
    // The brace runs from (x0, 0) to (x1, top).
    float angle = det::Atan2(top, w) * Rad2Deg;
    Gfx::Prim(Cube, root, {cx, top / 2, 1.7f}, {std::sqrt(w * w + top * top), 0.1f, 0.1f}, steel,
              false, AngleAxis(angle, {0, 0, 1}));
}

void LevelBuilder::Beam(float x0, float x1, float top, Color steel) {
    Platform(x0, x1, top, steel, top - 0.4f, SurfaceKind::Platform);
    Posts(x0, x1, top - 0.4f, 0, Gfx::Shade(steel, 0.8f));
}

// Lays the finish surface, its chequers and the flag. With island set, c and bottom are not used,
// since Island has its own colours and depth. Pieces that carry SurfaceKind::Finish without this
// method call FinishFlag themselves.
void LevelBuilder::Finish(float x0, float x1, float top, Color c, float bottom, bool island) {
    float w = x1 - x0;
    if (island)
        Island(x0, x1, top, SurfaceKind::Finish);
    else
        Platform(x0, x1, top, c, bottom, SurfaceKind::Finish);
    // As many half-metre squares as fit whole: 4.7 m gives 9, covering 4.5 m. The slack keeps a
    // square that rounding would lose when the width is an exact multiple.
    int n = static_cast<int>(std::floor(w * 2 + StepSlack));
    for (int i = 0; i < n; ++i)
        Gfx::Prim(Cube, root, {x0 + 0.25f + 0.5f * i, top + 0.015f, -0.6f}, {0.5f, 0.03f, 0.5f},
                  i % 2 == 0 ? White : MatBlack, false, None, false);
    FinishFlag(x1, top);
}

void LevelBuilder::FinishFlag(float x1, float top) {
    float px = x1 - 0.7f;
    Gfx::Prim(Cylinder, root, {px, top + 1.3f, 0.9f}, {0.07f, 1.3f, 0.07f}, White);
    Object* holder = root->GetScene()->Create("Flag", root);
    holder->SetLocalPosition({px, top + 2.25f, 0.9f});
    holder->Add<Spin>()->Speed = {0, 25, 0};
    // The cloth is 0.8 m wide and offset by 0.4 from its holder, so one edge lies on the pole's
    // axis and the holder's spin swings it round the pole.
    Gfx::Prim(Cube, holder, {0.4f, 0, 0}, {0.8f, 0.5f, 0.03f}, info->Accent, false, None, true,
              0.6f);
    Gfx::Prim(Sphere, root, {px, top + 2.65f, 0.9f}, Vec3(0.18f), Gfx::Hex("#F5C542"), false, None,
              false, 1.5f);
}

void LevelBuilder::IcePlatform(float x0, float x1, float top) {
    float w = x1 - x0, cx = (x0 + x1) / 2;
    // Made on first use and then shared by the builder's later ice platforms.
    if (!iceMat)
        iceMat = std::make_shared<PhysicMaterial>("Ice", 0.02f, 0.02f, 0.0f,
                                                  PhysicMaterialCombine::Minimum,
                                                  PhysicMaterialCombine::Average);
    Color ice = Gfx::Hex("#BFE6FF");
    // Calls Solid directly because Platform returns nothing, and the block is needed here to set
    // its material and the Ice flag.
    Object* body =
        Solid({cx, top - 0.3f, 0.5f}, {w, 0.6f, 3}, ice, SurfaceKind::Platform, Color(1, 1, 1, 1));
    body->Get<Collider>()->SetMaterial(iceMat);
    body->Get<Surface>()->Ice = true;
    Gfx::Prim(Cube, root, {cx, top - 0.02f, 0.5f}, {w + 0.05f, 0.05f, 3.05f}, Gfx::Hex("#E8F7FF"));
    Quat turned = AngleAxis(45, {0, 1, 0});
    for (float x = x0 + 0.2f; x < x1 - 0.1f; x += R(0.3f, 0.6f)) {
        float length = R(0.2f, 0.5f);
        Gfx::Prim(Cube, root, {x, top - 0.8f, -0.9f}, {0.08f, length, 0.08f}, ice, false, turned,
                  false);
    }
    Posts(x0 + 0.3f, x1 - 0.3f, top - 0.6f, 0, Gfx::Hex("#8FA9C0"));
}

}  // namespace tw
