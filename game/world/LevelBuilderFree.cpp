// Free-mode chunks: six patterns of apparatus over a stretch of ground, chosen from the chunk's
// number alone, so every free run meets the same endless course.
#include <array>

#include "game/core/MapInfo.h"
#include "game/world/Gfx.h"
#include "game/world/Level.h"
#include "game/world/LevelBuilder.h"

namespace tw {

namespace {

struct Pattern {
    /// Places the pattern's apparatus from x0 on.
    void (*place)(float x0, int index);
    /// Length of the chunk, metres.
    float length;
};

}  // namespace

// The patterns need the builder's protected pieces, so they live in a local subclass.
struct FreeChunks : LevelBuilder {
    static void Tramps(float x0, int) {
        Tramp(x0 + 3, 0.6f, 2.8f, 9, 16, 2.5f, 0);
        Tramp(x0 + 8.6f, 0.6f, 2.8f, 10, 16, 2.5f, 0);
        Tramp(x0 + 14.2f, 0.6f, 2.8f, 10, 17, 2.5f, 0);
    }
    static void SuperToHigh(float x0, int) {
        Tramp(x0 + 3, 0.6f, 2.8f, 12, 21, 3.5f, 0, nullptr, true, SuperTramp);
        Platform(x0 + 7.5f, x0 + 11.5f, 4, Gfx::Hex("#3D6FB6"));
    }
    static void TwoBars(float x0, int) {
        Tramp(x0 + 3, 0.6f, 2.8f, 10, 16, 2.5f, 0);
        BarAt(x0 + 8, 6.5f, 0, info->Accent);
        BarAt(x0 + 13.5f, 7.2f, 0, info->Accent);
        Tramp(x0 + 18, 0.6f, 2.8f, 9, 16, 2.5f, 0);
    }
    static void Wide(float x0, int) { Tramp(x0 + 4, 0.6f, 6, 10, 18, 2.5f, 0); }
    static void Moving(float x0, int index) {
        // The phase is the chunk's number in radians: neighbouring movers are out of step.
        Object* m = MoverRoot({x0 + 3.5f, 0.9f, 0}, {1.2f, 0, 0}, 4, static_cast<float>(index));
        Tramp(0, 0, 2.8f, 10, 16, 2.5f, 0, m, true);
        Platform(x0 + 8, x0 + 12, 2.5f, Gfx::Hex("#A9744A"));
    }
    static void Stairs(float x0, int) {
        Color wood = Gfx::Hex("#A9744A");
        Platform(x0 + 1, x0 + 3.5f, 1, wood);
        Platform(x0 + 5, x0 + 7.5f, 2, wood);
        Platform(x0 + 9, x0 + 11.5f, 3, wood);
        Tramp(x0 + 14.5f, 0.6f, 2.8f, 10, 17, 2.5f, 0);
    }

    static void Decor(float x0, float x1) {
        Ground(x0, x1, info->GroundColor);
        BackyardDecor(x0, x1, false);
    }
};

float LevelBuilder::BuildFreeChunk(Level* lvl, Object* chunk, float x0, int index) {
    static constexpr std::array<Pattern, 6> patterns{{
        {FreeChunks::Tramps, 18},
        {FreeChunks::SuperToHigh, 14},
        {FreeChunks::TwoBars, 22},
        {FreeChunks::Wide, 9},
        {FreeChunks::Moving, 14},
        {FreeChunks::Stairs, 18},
    }};
    if (!lvl || !chunk) return x0;
    level = lvl;
    info = lvl->Info ? lvl->Info : &MapInfo::All()[MapInfo::FreeIndex];
    root = chunk;
    rng = Rng(static_cast<uint64_t>(static_cast<int64_t>(index) * 977 + 13));

    // The first three chunks are always the same three; the rest are drawn.
    int pattern =
        index >= 0 && index < 3 ? index : rng.Int(0, static_cast<int>(patterns.size()) - 1);
    const Pattern& p = patterns[static_cast<size_t>(pattern)];
    p.place(x0, index);
    const float x1 = x0 + p.length;
    FreeChunks::Decor(x0, x1);
    return x1;
}

}  // namespace tw
