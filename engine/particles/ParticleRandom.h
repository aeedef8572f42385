#pragma once
// Small seeded generator (PCG32) owned by each particle system, so that an emitter given the
// same seed and the same calls produces the same particles on every platform.
#include <cstdint>

#include "engine/scene/Math.h"

namespace tw {

class ParticleRandom {
public:
    explicit ParticleRandom(uint32_t seed = 1) { Seed(seed); }

    void Seed(uint32_t seed);
    uint32_t Next();
    /// Uniform in [0, 1).
    float Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
    /// Uniform in [a, b).
    float Range(float a, float b) { return a + (b - a) * Value(); }
    Vec2 InsideUnitCircle();
    Vec3 InsideUnitSphere();
    Vec3 OnUnitSphere();

private:
    uint64_t state = 0;
    uint64_t inc = 1;
};

}  // namespace tw
