// Scenery: background dressing, seen only (nothing here has a collider).
#include <cmath>
#include <random>

#include "engine/render/Light.h"
#include "engine/scene/DetMath.h"
#include "engine/scene/Scene.h"
#include "game/core/MapInfo.h"
#include "game/fx/Fx.h"
#include "game/world/Gfx.h"
#include "game/world/LevelBuilder.h"
#include "game/world/Spin.h"

namespace tw {

namespace {

// Fills the space around a course with fences, houses, trees, towers, clouds and planets, built
// from scaled primitives under root. A layout lays its playable pieces first, then calls a Decor
// method with the x range to cover; that method walks along x and hands single items to helpers
// such as Pine, Palm, Cloud and Tree. The random values come from one sequence shared with the
// rest of the builder, so one draw more or less changes whatever is placed afterwards. Where a
// call needs several drawn values, they go into locals first, because C++ leaves the evaluation
// order of function arguments open.
constexpr auto Cube = PrimitiveType::Cube;
constexpr auto Sphere = PrimitiveType::Sphere;
constexpr auto Cylinder = PrimitiveType::Cylinder;
constexpr auto None = std::nullopt;

Quat AboutZ(float deg) {
    return AngleAxis(deg, {0, 0, 1});
}

// The space rocks' orientations are meant to differ from run to run.
Quat RandomRotation() {
    // Seeded once, on the first call, with two 32-bit values joined into 64 bits. Being separate
    // from the builder's rng, it can be drawn from without shifting the placement of anything
    // else.
    static LevelBuilder::Rng unseeded{(static_cast<uint64_t>(std::random_device{}()) << 32) ^
                                      std::random_device{}()};
    // Uniform over all rotations (Shoemake).
    float u1 = unseeded.Value(), u2 = unseeded.Value() * 2 * Pi, u3 = unseeded.Value() * 2 * Pi;
    // u1 splits the unit length between two circles, and u2 and u3 are the angles on them. With u1
    // = 0.36, a is 0.8 and b is 0.6, so the squares add up to 1; normalize then only removes
    // rounding.
    float a = std::sqrt(1 - u1), b = std::sqrt(u1);
    return glm::normalize(
        Quat(b * det::Cos(u3), a * det::Sin(u2), a * det::Cos(u2), b * det::Sin(u3)));
}

}  // namespace

// Stacks three flat discs on a short trunk, each narrower than the one below. For h = 4 they sit
// 0.8, 1.8 and 2.8 above baseY and are 2.2, 1.6 and 1.0 wide. A cylinder is twice as tall as its y
// scale, which is why the trunk is centred 0.4 up with a y scale of 0.4.
void LevelBuilder::Pine(float x, float baseY, float z, float h, bool snow) {
    Gfx::Prim(Cylinder, root, {x, baseY + 0.4f, z}, {0.25f, 0.4f, 0.25f}, Gfx::Hex("#5A3A22"));
    Color needles = Blend(Gfx::Hex("#1F5E3A"), Gfx::Hex("#2E7D4F"), R(0, 1));
    for (int i = 0; i < 3; ++i) {
        float y = baseY + 0.8f + i * h * 0.25f;
        float wi = (0.55f - 0.15f * i) * h;
        Gfx::Prim(Cylinder, root, {x, y, z}, {wi, 0.12f * h, wi}, needles);
        // The snow disc reaches from 0.07h to 0.13h above the tier's centre, while the tier itself
        // ends at 0.12h. It therefore shows as a thin cap, and its top meets the underside of the
        // next tier, 0.25h higher.
        if (snow)
            Gfx::Prim(Cylinder, root, {x, y + 0.1f * h, z}, {0.8f * wi, 0.03f * h, 0.8f * wi},
                      White, false, None, false);
    }
}

void LevelBuilder::Palm(float x, float z, float h) {
    float lean = R(-12, 12);
    float k = det::Sin(lean * Deg2Rad);
    // The trunk leans by offsetting its segments, not by tilting them.
    for (int i = 0; i < 6; ++i) {
        // Segment centres are half a segment up plus whole segments, so the six stack without gaps
        // from 0 to h. With h = 6 they lie at 0.5, 1.5 and so on to 5.5, each 1 m tall.
        float yi = h / 12 + i * h / 6;
        float r = 0.32f - 0.02f * i;
        Gfx::Prim(Cylinder, root, {x + k * yi, yi, z}, {r, h / 12, r},
                  Gfx::Hex(i % 2 == 0 ? "#9C7A4E" : "#86683F"));
    }
    // The crown must use the same offset rule as the trunk, taken at full height, or it would
    // float beside the top segment. At a lean of 12 degrees and h = 6 that is about 1.25 m
    // sideways.
    float tx = x + k * h;
    for (int i = 0; i < 6; ++i)
        Gfx::Prim(Cube, root, {tx, h + 0.1f, z}, {2.6f, 0.06f, 0.5f}, Gfx::Hex("#3FA34D"), false,
                  Euler(0, 60.0f * i, -18));
    Gfx::Prim(Sphere, root, {tx, h - 0.1f, z}, Vec3(0.35f), Gfx::Hex("#6B4A2B"));
}

// Three overlapping balls, the outer two a little lower and smaller. Offsets and sizes all scale
// with s, so the shape stays the same at every size. It draws nothing itself; callers draw
// position and scale.
void LevelBuilder::Cloud(float x, float y, float z, float s) {
    const Color white(1, 1, 1, 1);
    Gfx::Prim(Sphere, root, {x, y, z}, {3 * s, 1.6f * s, 2 * s}, white, false, None, false);
    Gfx::Prim(Sphere, root, {x + 1.5f * s, y - 0.3f * s, z}, {2.4f * s, 1.3f * s, 1.8f * s}, white,
              false, None, false);
    Gfx::Prim(Sphere, root, {x - 1.4f * s, y - 0.35f * s, z}, {2.2f * s, 1.2f * s, 1.8f * s}, white,
              false, None, false);
}

// Rooftops passes y = 15 and z = 60, which centres the field at y = 25, behind the towers of
// RooftopDecor, whose centres lie no deeper than z = 34.
void LevelBuilder::Starfield(float y, float z) {
    Fx::Ambient(root, {20, y + 10, z}, {220, 60, 4}, Color(1, 1, 1, 0.9f), 50, 0.35f, 0, 0, 30);
}

void LevelBuilder::BackyardDecor(float x0, float x1, bool house) {
    Color wood = Gfx::Hex("#D9B38C"), post = Gfx::Shade(wood, 0.8f);
    // Fence positions are computed from the index instead of by adding 2.2 each time, so rounding
    // does not build up over a long fence. StepSlack drops a panel that falls short of x1 by no
    // more than rounding. The other evenly spaced loops here work the same way.
    for (int i = 0;; ++i) {
        float x = x0 + 1.1f + 2.2f * i;
        if (x >= x1 - StepSlack) break;
        Gfx::Prim(Cube, root, {x, 0.8f, 4}, {2.1f, 1.6f, 0.08f}, wood);
        // Panels are 2.1 m wide on a 2.2 m pitch; the post, centred 1.1 m left of the panel's
        // centre, covers the 0.1 m gap. From x0 = -40 the first panel is centred at -38.9 and its
        // post at -40.
        Gfx::Prim(Cube, root, {x - 1.1f, 0.9f, 3.95f}, {0.14f, 1.8f, 0.14f}, post);
    }
    if (house) {
        Gfx::Prim(Cube, root, {-9, 2.5f, 9}, {8, 5, 6}, Gfx::Hex("#F2E3C6"));
        Color roof = Gfx::Hex("#B5483C");
        // The slabs meet over the middle of the house. Each is 5.2 m long at 38 degrees, so it
        // spans about 2.05 m to either side of its centre and rises 1.6 m: the ridge is near y =
        // 7.7 at x = -9, and the eaves hang just outside the walls.
        Gfx::Prim(Cube, root, {-11.1f, 6.1f, 9}, {5.2f, 0.35f, 6.6f}, roof, false, AboutZ(38));
        Gfx::Prim(Cube, root, {-6.9f, 6.1f, 9}, {5.2f, 0.35f, 6.6f}, roof, false, AboutZ(-38));
        for (float dx : {-2.2f, 2.2f})
            Gfx::Prim(Cube, root, {-9 + dx, 3, 5.97f}, {1.4f, 1.4f, 0.05f}, Gfx::Hex("#7EC8E3"));
        Gfx::Prim(Cube, root, {-9, 1.1f, 5.97f}, {1.2f, 2.2f, 0.05f}, Gfx::Hex("#8A5A3B"));
    }
    for (float x = x0 + R(0, 4); x < x1; x += R(6, 10)) {
        // Leaves x = -14 to -4 free, the 8 m house plus 1 m on each side. The test comes before z
        // and h are drawn, so a skipped spot uses up just the step to the next one, and the house
        // flag thus changes the draws that follow.
        if (house && std::fabs(x + 9) <= 5) continue;  // the house stands there
        float z = R(6, 14);
        float h = R(2, 3.5f);
        Tree(x, 0, z, h);
    }
    // The flowers keep to the strip between the platforms, whose back face is at z = 2, and the
    // fence at z = 4.
    for (float x = x0; x < x1; x += R(1.2f, 3)) {
        float z = R(2.2f, 3.6f);
        Color c = HSVToRGB(R(0, 1), 0.6f, 1);
        Gfx::Prim(Sphere, root, {x, 0.15f, z}, Vec3(0.3f), c, false, None, false);
    }
    for (float x = x0; x < x1; x += R(12, 20)) {
        float y = R(13, 19);
        float z = R(35, 55);
        float s = R(1.5f, 2.5f);
        Cloud(x, y, z, s);
    }
}

void LevelBuilder::GymDecor(float x0, float x1) {
    float cx = (x0 + x1) / 2, w = x1 - x0;
    // The wall's front face is at z = 8.75. The padding, stripe, windows and banners lie at
    // slightly smaller z, so each shows in front of the wall; the stripe stands 2 cm proud of the
    // padding.
    Gfx::Prim(Cube, root, {cx, 7, 9}, {w, 14, 0.5f}, Gfx::Hex("#EDE3D1"));
    Gfx::Prim(Cube, root, {cx, 0.8f, 8.7f}, {w, 1.6f, 0.1f}, Gfx::Hex("#3D6FB6"));
    Gfx::Prim(Cube, root, {cx, 1.7f, 8.68f}, {w, 0.15f, 0.1f}, Gfx::Hex("#F2C14E"));
    for (int i = 0;; ++i) {
        float x = x0 + 6.0f * i;
        if (x >= x1 - StepSlack) break;
        Gfx::Prim(Cube, root, {x, 9.5f, 8.7f}, {3.5f, 2.2f, 0.1f}, Gfx::Hex("#BFE3F5"));
    }
    const char* banners[4] = {"#E4572E", "#2E7DD7", "#4CB944", "#F2C14E"};
    for (int i = 0;; ++i) {
        float x = x0 + 3 + 7.0f * i;
        if (x >= x1 - StepSlack) break;
        Gfx::Prim(Cube, root, {x, 6.2f, 8.6f}, {1.3f, 2.6f, 0.06f}, Gfx::Hex(banners[i % 4]));
    }
    for (int i = 0;; ++i) {
        float x = x0 + 5.0f * i;
        if (x >= x1 - StepSlack) break;
        Gfx::Prim(Cube, root, {x, 12.5f, 4}, {1.8f, 0.15f, 0.6f}, White, false, None, false);
    }
    for (float x = x0 + 2; x < x1; x += R(5, 9)) {
        float z = R(3, 6);
        Gfx::Prim(Cube, root, {x, 0.15f, z}, {2.2f, 0.3f, 1.5f}, Gfx::Hex("#3D6FB6"));
    }
    // The hoop has a fixed place, x = 36, beyond the end of the gym's finish at 32, and does not
    // follow x0 and x1.
    Gfx::Prim(Cube, root, {36, 5.5f, 8.4f}, {2.4f, 1.6f, 0.1f}, White);
    Gfx::Prim(Cylinder, root, {36, 4.9f, 7.9f}, {0.7f, 0.03f, 0.7f}, Gfx::Hex("#F07F2D"));
    Gfx::Prim(Cube, root, {cx, 0.005f, 2.5f}, {w, 0.01f, 0.1f}, White, false, None, false);
}

void LevelBuilder::BeachDecor(float x0, float x1) {
    // Palms and parasols stand on the sand only; the sea starts at 12.
    for (float x = x0; x < 10; x += R(5, 9)) {
        float z = R(5, 12);
        float h = R(4, 6);
        Palm(x, z, h);
    }
    const Color colours[3] = {Gfx::Hex("#FF5A5F"), Gfx::Hex("#FFD23F"), Gfx::Hex("#3FA9F5")};
    int i = 0;
    // Stops at 9, sooner than the palms, because the lounger reaches 2 m to the right of its
    // parasol: at most to x = 11, still on the sand.
    for (float x = x0 + 3; x < 9; x += R(6, 10)) {
        float z = R(3, 6);
        Gfx::Prim(Cylinder, root, {x, 1, z}, {0.06f, 1, 0.06f}, White);
        Gfx::Prim(Sphere, root, {x, 2, z}, {2.2f, 0.6f, 2.2f}, colours[i % 3]);
        // Advancing i between canopy and lounger gives the lounger the next colour, which is also
        // the colour of the next canopy: the first pair is red and yellow, the second yellow and
        // blue.
        ++i;
        Gfx::Prim(Cube, root, {x + 1.2f, 0.2f, z}, {1.6f, 0.08f, 0.7f}, colours[i % 3]);
    }
    if (x1 > 14)
        for (float x = 14; x < x1; x += R(10, 18)) {
            float z = R(25, 45);
            Gfx::Prim(Cube, root, {x, 0.6f, z}, {2.4f, 0.8f, 1}, White);
            // The sail is 1.6 m long in z until the quarter turn about y brings that side along x,
            // so it faces the camera instead of showing its thin edge.
            Gfx::Prim(Cube, root, {x + 0.2f, 2.2f, z}, {0.05f, 2.4f, 1.6f}, White, false,
                      AngleAxis(90, {0, 1, 0}));
        }
    Gfx::Prim(Sphere, root, {30, 30, 120}, Vec3(12), Gfx::Hex("#FFF4C2"), false, None, false, 1.5f);
    for (float x = x0; x < x1; x += R(14, 22)) {
        float y = R(14, 20);
        float z = R(40, 60);
        float s = R(1.5f, 2.4f);
        Cloud(x, y, z, s);
    }
}

void LevelBuilder::RooftopDecor(float x0, float x1) {
    if (x1 > x0) {
        Color lit = Gfx::Hex("#FFD27A");
        for (float x = x0; x < x1; x += R(3, 6)) {
            float z = R(8, 34);
            float h = R(8, 28);
            float w = R(3, 6);
            Color c = Blend(Gfx::Hex("#252B45"), Gfx::Hex("#3A3556"), R(0, 1));
            // From y = -25 up to h - 1.
            Gfx::Prim(Cube, root, {x, h / 2 - 13, z}, {w, h + 24, 4}, c, false, None, false);
            // Ten tries per tower, each with a 55 percent chance of a lit window. A refused try
            // takes one draw and an accepted one three.
            for (int t = 0; t < 10; ++t) {
                if (rng.Value() >= 0.55f) continue;
                // Keeping within 0.4w of the centre holds the whole window on the wall: at the
                // narrowest, w = 3, it reaches 1.2 + 0.25 = 1.45 m out of 1.5.
                float wx = R(-0.4f * w, 0.4f * w);
                float wy = R(h - 25, h - 14);
                Gfx::Prim(Cube, root, {x + wx, wy, z - 2.02f}, {0.5f, 0.7f, 0.04f}, lit, false,
                          None, false, 1.1f);
            }
        }
    }
    Gfx::Prim(Sphere, root, {12, 24, 70}, Vec3(9), Gfx::Hex("#F5F1D6"), false, None, false, 1.2f);
}

void LevelBuilder::WinterDecor(float x0, float x1) {
    for (float x = x0 + R(0, 4); x < x1; x += R(3, 6)) {
        float z = R(5, 18);
        float h = R(3, 6);
        Pine(x, 0, z, h, true);
    }
    for (float x = x0 + 8; x < x1; x += R(15, 25)) {
        float z = R(3, 5);
        // The balls overlap a little, which keeps the snowman in one piece: the lowest spans 0 to
        // 0.9, the middle one about 0.83 to 1.48 and the head 1.43 to 1.88. Changing one diameter
        // means moving the others.
        Gfx::Prim(Sphere, root, {x, 0.45f, z}, Vec3(0.9f), White);
        Gfx::Prim(Sphere, root, {x, 1.15f, z}, Vec3(0.65f), White);
        Gfx::Prim(Sphere, root, {x, 1.65f, z}, Vec3(0.45f), White);
        Gfx::Prim(Cube, root, {x + 0.25f, 1.65f, z}, {0.2f, 0.05f, 0.05f}, Gfx::Hex("#FF8A26"),
                  false, None, false);
    }
    Gfx::Prim(Cube, root, {-8, 2, 8}, {6, 4, 5}, Gfx::Hex("#8A5A3B"));
    Gfx::Prim(Cube, root, {-9.6f, 4.9f, 8}, {4.2f, 0.4f, 5.6f}, White, false, AboutZ(38));
    Gfx::Prim(Cube, root, {-6.4f, 4.9f, 8}, {4.2f, 0.4f, 5.6f}, White, false, AboutZ(-38));
    Gfx::Prim(Cube, root, {-6.5f, 2.2f, 5.47f}, {1.2f, 1.2f, 0.05f}, Gfx::Hex("#FFD27A"), false,
              None, false, 1.4f);
    for (float x = x0; x < x1; x += R(20, 30)) {
        float z = R(30, 50);
        float w = R(20, 35);
        float h = R(10, 18);
        // The hills are flattened balls centred 2 m below ground, so just their upper part shows:
        // with h from 10 to 18 the tops stand 3 to 7 m high.
        Gfx::Prim(Sphere, root, {x, -2, z}, {w, h, 10}, Gfx::Hex("#E3EEF7"), false, None, false);
    }
}

void LevelBuilder::ConstructionDecor(float x0, float x1) {
    Color yellow = Gfx::Hex("#FFC93C"), grey = Gfx::Hex("#7D7F86");
    float cx = (x0 + x1) / 2;
    Gfx::Prim(Cube, root, {18, 11, 10}, {1, 22, 1}, yellow);
    // The jib runs from x = 4 to 40 across the mast at 18, giving a short arm with the grey
    // counterweight and a long one over the course.
    Gfx::Prim(Cube, root, {22, 22.5f, 10}, {36, 0.8f, 0.8f}, yellow);
    Gfx::Prim(Cube, root, {7, 21.6f, 10}, {3, 1.8f, 1.6f}, grey);
    Gfx::Prim(Cube, root, {19, 21, 10}, {1.6f, 1.6f, 1.6f}, Gfx::Hex("#3E4A5A"));
    for (int i = 0;; ++i) {
        float x = x0 + 10 + 4.0f * i;
        if (x >= x1 - 10 - StepSlack) break;
        Gfx::Prim(Cube, root, {x, 8, 18}, {0.4f, 16, 0.4f}, grey, false, None, false);
    }
    // Starts at 1, since floor 0 would lie on the ground. The beams come at 3.5, 7, 10.5 and 14,
    // below the 16 m column tops, and span the same x0 + 10 to x1 - 10 as the columns.
    for (int i = 1;; ++i) {
        float y = 3.5f * i;
        if (y >= 16 - StepSlack) break;
        Gfx::Prim(Cube, root, {cx, y, 18}, {x1 - x0 - 20, 0.35f, 0.5f}, grey, false, None, false);
    }
    for (float x = x0; x < x1; x += R(3, 7)) {
        float z = R(2, 4);
        Gfx::Prim(Cylinder, root, {x, 0.3f, z}, {0.35f, 0.3f, 0.35f}, Gfx::Hex("#FF7A1A"));
        // Four cones in ten get a sand heap. Its ball is centred at ground level, so sh = 2 gives
        // a heap 1 m high.
        if (rng.Value() < 0.4f) {
            float sz = R(5, 9);
            float sw = R(3, 5);
            float sh = R(1.5f, 2.5f);
            Gfx::Prim(Sphere, root, {x + 1.5f, 0, sz}, {sw, sh, 3}, Gfx::Hex("#D8B26E"));
        }
    }
    for (float x = x0; x < x1; x += R(14, 22)) {
        float y = R(16, 22);
        float z = R(40, 60);
        float s = R(1.5f, 2.2f);
        Cloud(x, y, z, s);
    }
}

void LevelBuilder::CircusDecor(float x0, float x1) {
    Color red = Gfx::Hex("#B3242A"), cream = Gfx::Hex("#F1E3C8");
    if (x1 > x0) {
        Quat tilt = AngleAxis(-20, {1, 0, 0});
        for (int i = 0;; ++i) {
            float x = x0 + 2.0f * i;
            if (x >= x1 - StepSlack) break;
            Color c = i % 2 == 0 ? red : cream;
            Gfx::Prim(Cube, root, {x, 8, 14}, {2, 16, 0.3f}, c);
            // Wall and roof strips share x, width and colour, so each stripe carries on from the
            // wall into the roof.
            Gfx::Prim(Cube, root, {x, 17.5f, 7}, {2, 0.3f, 15}, c, false, tilt);
        }
    }
    Gfx::Prim(Cylinder, root, {17, 0.15f, 6}, {16, 0.15f, 8}, Gfx::Hex("#C8262B"));
    // The sand disc is 2 cm higher than the red one and narrower, which leaves the red visible as
    // a rim.
    Gfx::Prim(Cylinder, root, {17, 0.17f, 6}, {15, 0.15f, 7.4f}, Gfx::Hex("#D9B98A"));
    for (int i = 0;; ++i) {
        float x = x0 + 1.2f * i;
        if (x >= x1 - StepSlack) break;
        float v = 0.07f * x;
        // Takes the fractional part, so the colours repeat about every 14.3 m. Using floor keeps
        // it right for negative x: at x = -30, v is -2.1, floor gives -3 and the hue is 0.9.
        float hue = Clamp01(v - std::floor(v));
        Gfx::Prim(Sphere, root, {x, 13 + 0.6f * det::Sin(0.5f * x), 12}, Vec3(0.24f),
                  HSVToRGB(hue, 0.5f, 1), false, None, false, 1.8f);
    }
    // The lamps hang on the camera's side of the track, 13 m apart. With a range of 18 their
    // reaches overlap, leaving no unlit stretch between them.
    for (float x : {4.0f, 17.0f, 30.0f}) {
        Object* spot = root->GetScene()->Create("Spot", root);
        spot->SetPosition({x, 10, -3});
        auto* light = spot->Add<Light>(LightType::Point);
        light->Range = 18;
        light->Intensity = 0.55f;
        light->Color = Gfx::Hex("#FFE2B0");
    }
    for (float x = x0 + 4; x < x1; x += R(5, 9)) {
        float z = R(8, 12);
        Color c = rng.Value() < 0.5f ? red : Gfx::Hex("#2E5AA8");
        Gfx::Prim(Cylinder, root, {x, 0.5f, z}, {1.2f, 0.5f, 1.2f}, c);
    }
}

void LevelBuilder::SkyDecor(float x0, float x1) {
    // Written as a negation so that a NaN bound also returns here.
    if (!(x0 < x1)) return;
    for (float x = x0; x < x1; x += R(5, 9)) {
        float y = R(-12, -6);
        float z = R(2, 12);
        float s = R(1.2f, 2.2f);
        Cloud(x, y, z, s);
    }
    for (float x = x0; x < x1; x += R(8, 14)) {
        float y = R(6, 18);
        float z = R(20, 50);
        float s = R(1.5f, 2.5f);
        Cloud(x, y, z, s);
    }
    for (float x = x0; x < x1; x += R(10, 16)) {
        float y = R(-2, 10);
        float z = R(14, 30);
        float s = R(2, 4);
        Gfx::Prim(Cube, root, {x, y, z}, {s, 0.4f, 0.8f * s}, info->GroundColor, false, None,
                  false);
        // The ball's top lies at the slab's centre height, so the earth seems to hang from the
        // turf with no gap.
        Gfx::Prim(Sphere, root, {x, y - 0.8f, z}, {s, 1.6f, 0.8f * s}, Gfx::Hex("#8B6B4A"), false,
                  None, false);
    }
}

void LevelBuilder::SpaceDecor(float x0, float x1) {
    Fx::Ambient(root, {20, 10, 90}, {260, 120, 6}, Color(1, 1, 1, 1), 60, 0.45f, 0, 0, 40);
    // Ball and ring share a parent, so both keep the same centre when the planet is moved.
    Object* planet = root->GetScene()->Create("Planet", root);
    planet->SetPosition({45, 25, 160});
    Gfx::Prim(Sphere, planet, {0, 0, 0}, Vec3(60), Gfx::Hex("#D9824A"), false, None, false);
    Gfx::Prim(Cylinder, planet, {0, 0, 0}, {110, 0.3f, 110}, Gfx::Hex("#E8C9A0"), false,
              Euler(18, 0, 12), false);
    Gfx::Prim(Sphere, root, {-20, 12, 90}, Vec3(8), Gfx::Hex("#9FB3D9"), false, None, false);
    // A huge ball whose top is at y = -15, one metre above the level's KillY; its 400 m width
    // makes it read as a curved horizon.
    Gfx::Prim(Sphere, root, {20, -95, 60}, {400, 160, 160}, Gfx::Hex("#3E3E48"), false, None,
              false);
    for (float x = x0; x < x1; x += R(6, 12)) {
        float y = R(-10, 14);
        float z = R(8, 30);
        float sx = R(0.6f, 2);
        float sy = R(0.5f, 1.6f);
        float sz = R(0.6f, 2);
        // The orientation comes from RandomRotation's own generator, while place, size and spin
        // use the builder's draws. Those therefore repeat from build to build although the
        // orientation does not.
        Object* rock = Gfx::Prim(Sphere, root, {x, y, z}, {sx, sy, sz}, Gfx::Hex("#77706A"), false,
                                 RandomRotation(), false);
        float wx = R(-10, 10);
        float wy = R(-15, 15);
        float wz = R(-10, 10);
        rock->Add<Spin>()->Speed = {wx, wy, wz};
    }
}

}  // namespace tw
