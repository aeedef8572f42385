#pragma once
// Builds every track in code: terrain, apparatus, the layouts of the catalogue and their
// scenery. A build runs to completion in one call and leaves a level object tree in the current
// scene; the static state below points at the build in progress (free-mode chunks re-point it).
//
// All random placement comes from one seeded generator per build, so the same seed always
// gives the same track. Draws are made in the order the pieces are placed; arguments that are
// draws are first taken into locals, never drawn inside one call's argument list (whose order
// of evaluation C++ leaves open).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/Math.h"
#include "game/world/SurfaceKind.h"

namespace tw {

class Bar;
class Level;
class Object;
class Trampoline;
struct MapInfo;
struct PhysicMaterial;

class LevelBuilder {
public:
    /// A small PCG32 generator: the same sequence for a seed on every platform and compiler.
    class Rng {
    public:
        static constexpr uint64_t DefaultStream = 0x6d2b79f5u;
        explicit Rng(uint64_t seed = 0, uint64_t stream = DefaultStream);
        uint32_t NextU32();
        /// Uniform in [0, 1), 24 bits.
        float Value();
        /// Uniform integer in [lo, hi], both included; lo when hi < lo.
        int Int(int lo, int hi);

    private:
        uint64_t state = 0;
        uint64_t inc = 0;
    };

    /// Builds catalogue entry index (0 to 10) and returns its level; Checkpoint = Spawn.
    static Level* Build(int index);
    /// The menu's background track: one centring trampoline in the backyard.
    static Level* BuildDemo();
    /// One free-mode chunk starting at x0 under chunk; returns its end x. Built by the free-mode
    /// streamer's side of the builder.
    static float BuildFreeChunk(Level* lvl, Object* chunk, float x0, int index);

    // --- colours ---
    static constexpr Color MatBlack{0.1f, 0.1f, 0.13f, 1};
    static constexpr Color Metal{0.58f, 0.6f, 0.66f, 1};
    static constexpr Color White{0.96f, 0.96f, 0.96f, 1};
    static const Color SuperTramp;  // "#9B5CFF"

    // --- state of the build in progress ---
    /// Parent of everything created: the level's object, or a chunk in free mode.
    static inline Object* root = nullptr;
    static inline Level* level = nullptr;
    static inline const MapInfo* info = nullptr;
    static inline Rng rng{0, Rng::DefaultStream};
    /// The shared ice material, made on first use and kept for every later build.
    static inline std::shared_ptr<const PhysicMaterial> iceMat;

    /// Rows of pieces at fixed steps are laid out in decimals: a position that float rounding
    /// leaves a hair short of a row's end or of a size limit counts as reaching it.
    static constexpr float StepSlack = 1e-4f;

    /// a + (b − a)·u with u uniform in [0, 1) from rng.
    static float R(float a, float b);
    /// Starts a build: a new top-level object named name with a Level for catalogue entry
    /// mapIndex, and a generator seeded with seed.
    static void Begin(int mapIndex, const std::string& name, int seed);

    /// c + (1 − c)·f on all four channels: a blend toward white.
    static Color Lighten(Color c, float f) { return c + (Color(1, 1, 1, 1) - c) * f; }
    /// a + (b − a)·t on all four channels.
    static Color Blend(Color a, Color b, float t) { return a + (b - a) * t; }

protected:
    // The pieces are reached by the layouts, the free-mode chunks and, through a subclass,
    // by tests. Positions are world positions (root sits at the origin) unless named local.

    // --- terrain ---
    /// A cube with its collider and a Surface of this kind; dust defaults to Lighten(c, 0.35).
    static Object* Solid(Vec3 center, Vec3 size, Color c, SurfaceKind kind,
                         std::optional<Color> dust = std::nullopt);
    /// How far the ground and the water run on toward the camera past their solid front
    /// edges: beyond the farthest the camera ever stands back.
    static constexpr float ApronDepth = 34.0f;
    /// Textured ground slab with its top at y = 0, plus a lighter front strip and an apron
    /// without collider toward the camera; sets whether touching ground is a crash.
    static void Ground(float x0, float x1, Color c, bool deadly = false,
                       std::optional<Color> dust = std::nullopt);
    static void Water(float x0, float x1, float top);
    /// At least 0.2 high, its top always at top.
    static void Platform(float x0, float x1, float top, Color c, float bottom = 0,
                         SurfaceKind kind = SurfaceKind::Platform);
    /// Four posts from bottom to top near the ends; none when they would be 0.05 or shorter.
    static void Posts(float x0, float x1, float top, float bottom, Color c);
    static void Pier(float x0, float x1, float top, Color wood,
                     SurfaceKind kind = SurfaceKind::Platform);
    static void Pedestal(float x0, float x1, float top, Color c, Color trim,
                         SurfaceKind kind = SurfaceKind::Platform);
    static void Station(float x0, float x1, float top, Color hull);
    static void Asteroid(float x0, float x1, float top, Color rock);
    static void Island(float x0, float x1, float top, SurfaceKind kind = SurfaceKind::Platform);
    static void Tree(float x, float baseY, float z, float h);
    static void Building(float x0, float x1, float top, Color wall);
    static void Scaffold(float x0, float x1, float top, Color steel);
    static void Beam(float x0, float x1, float top, Color steel);
    static void Finish(float x0, float x1, float top, Color c, float bottom, bool island = false);
    static void FinishFlag(float x1, float top);
    static void IcePlatform(float x0, float x1, float top);

    // --- apparatus ---
    /// A trampoline whose origin is the top of its bed. With a parent it sits at the parent's
    /// origin and x, top are ignored. The frame defaults to the track's accent colour.
    static Trampoline* Tramp(float x, float top, float width, float min = 9, float max = 16,
                             float boost = 2.5f, float push = 0, Object* parent = nullptr,
                             bool legs = true, std::optional<Color> frameColor = std::nullopt);
    /// A fixed bar at (x, y) on two posts reaching down to postBottom.
    static Bar* BarAt(float x, float y, float postBottom, Color c);
    static void BarVisual(Object* t);
    /// A trapeze swinging below (pivotX, pivotY).
    static Bar* SwingBar(float pivotX, float pivotY, float len, float ampDeg, float period,
                         float phase);
    /// An invisible kinematic carrier oscillating about pos.
    static Object* MoverRoot(Vec3 pos, Vec3 amp, float period, float phase);
    static void Cable(Object* parent, float length);
    static void Buoy(Object* parent);
    static void Thrusters(Object* parent);
    static void Balloons(Object* parent);

    // --- scenery ---
    static void Pine(float x, float baseY, float z, float h, bool snow);
    static void Palm(float x, float z, float h);
    static void Cloud(float x, float y, float z, float s);
    static void Starfield(float y, float z);
    static void BackyardDecor(float x0, float x1, bool house = true);
    static void GymDecor(float x0, float x1);
    static void BeachDecor(float x0, float x1);
    static void RooftopDecor(float x0, float x1);
    static void WinterDecor(float x0, float x1);
    static void ConstructionDecor(float x0, float x1);
    static void CircusDecor(float x0, float x1);
    static void SkyDecor(float x0, float x1);
    static void SpaceDecor(float x0, float x1);

    // --- layouts ---
    static void Backyard();
    static void Gym();
    static void Beach();
    static void Rooftops();
    static void Winter();
    static void Construction();
    static void Circus();
    static void SkyGarden();
    static void SpaceStation();
    static void TutorialYard();
    static void FreePark();
};

}  // namespace tw
