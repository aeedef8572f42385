/*
 * Holds the seeded generator and the step that opens a build. Begin creates the level object,
 * points the static build state at it and reseeds rng, from which R then draws. Each draw advances
 * the generator, so adding or reordering one changes the placements after it.
 */
#include "game/world/LevelBuilder.h"

#include "engine/scene/Scene.h"
#include "game/core/MapInfo.h"
#include "game/world/Gfx.h"
#include "game/world/Level.h"

namespace tw {

const Color LevelBuilder::SuperTramp = Gfx::Hex("#9B5CFF");

// PCG32 (XSH RR), seeded the reference way.
LevelBuilder::Rng::Rng(uint64_t seed, uint64_t stream) {
    inc = (stream << 1u) | 1u;
    state = 0;
    NextU32();
    state += seed;
    NextU32();
}

uint32_t LevelBuilder::Rng::NextU32() {
    uint64_t old = state;
    state = old * 6364136223846793005ULL + inc;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    // When rot is 0, the mask makes the left shift 0 instead of an undefined 32.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

float LevelBuilder::Rng::Value() {
    // 24 bits fit a float exactly, so the result is always below 1.
    return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f);
}

int LevelBuilder::Rng::Int(int lo, int hi) {
    if (hi <= lo) return lo;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    // Scales the draw into the span: for 0 to 5, a draw of 2^31 gives (2^31 * 6) >> 32 = 3.
    return lo + static_cast<int>((static_cast<uint64_t>(NextU32()) * span) >> 32);
}

float LevelBuilder::R(float a, float b) {
    return a + (b - a) * rng.Value();
}

void LevelBuilder::Begin(int mapIndex, const std::string& name, int seed) {
    info = &MapInfo::All().at(static_cast<size_t>(mapIndex));
    Object* o = Scene::Current()->Create(name);
    level = o->Add<Level>();
    level->Info = info;
    level->Index = mapIndex;
    root = o;
    rng = Rng(static_cast<uint64_t>(static_cast<int64_t>(seed)));
}

}  // namespace tw
