#pragma once
// One live particle. Position and velocity are in the system's simulation space (world, or
// the emitter's local frame).
#include <cstdint>

#include "engine/scene/Math.h"

namespace tw {

struct Particle {
    Vec3 Position{0.0f};
    Vec3 Velocity{0.0f};
    float Age = 0;
    float Lifetime = 1;
    float StartSize = 1;
    Color StartColor = Color::White();
    /// Offsets this particle's path through the noise field.
    float NoiseOffset = 0;
    /// The noise field's push where it was last read (metres per second).
    Vec3 NoiseVelocity{0.0f};
    /// Births so far in its system when it was born: spreads the noise reads over frames.
    uint32_t Serial = 0;
    /// False until the noise field was read for it.
    bool NoiseRead = false;

    /// 0 at birth, 1 at death.
    float NormalizedAge() const { return Lifetime > 0 ? Clamp01(Age / Lifetime) : 1.0f; }
};

}  // namespace tw
