/*
 * Steps a 64-bit state and scrambles each output from the value before the step; the shape methods
 * redraw until a point fits, so they use a varying number of draws.
 */
#include "engine/particles/ParticleRandom.h"

namespace tw {

void ParticleRandom::Seed(uint32_t seed) {
    state = 0;
    // The low bit keeps the increment odd, which the full period needs.
    inc = (static_cast<uint64_t>(seed) << 1u) | 1u;
    Next();
    state += 0x853c49e6748fea9bULL ^ seed;
    Next();
}

uint32_t ParticleRandom::Next() {
    uint64_t old = state;
    state = old * 6364136223846793005ULL + inc;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask avoids an undefined shift by 32 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

Vec2 ParticleRandom::InsideUnitCircle() {
    for (;;) {
        Vec2 p(Range(-1, 1), Range(-1, 1));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec3 ParticleRandom::InsideUnitSphere() {
    for (;;) {
        Vec3 p(Range(-1, 1), Range(-1, 1), Range(-1, 1));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec3 ParticleRandom::OnUnitSphere() {
    for (;;) {
        Vec3 p = InsideUnitSphere();
        float len2 = glm::dot(p, p);
        if (len2 > 1e-6f) return p / std::sqrt(len2);
    }
}

}  // namespace tw
