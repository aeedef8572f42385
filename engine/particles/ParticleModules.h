#pragma once
// The settings of a particle system, grouped as the modules a designer edits.
#include <vector>

#include "engine/particles/MinMaxColor.h"
#include "engine/particles/MinMaxFloat.h"
#include "engine/particles/ParticleCurve.h"
#include "engine/particles/ParticleGradient.h"
#include "engine/scene/Math.h"

namespace tw {

enum class SimulationSpace {
    /// Particles ride along with the emitter's object.
    Local,
    /// Particles stay where they were emitted when the object moves.
    World,
};

struct MainModule {
    /// Length of one emission cycle in seconds.
    float Duration = 5.0f;
    bool Looping = true;
    /// A looping system starts as if it had already run long enough to be full.
    bool Prewarm = false;
    bool PlayOnAwake = false;
    MinMaxFloat StartLifetime = 5.0f;
    MinMaxFloat StartSpeed = 5.0f;
    MinMaxFloat StartSize = 1.0f;
    MinMaxColor StartColor;
    /// Factor on the physics world's gravity; negative values drift upward.
    float GravityModifier = 0.0f;
    SimulationSpace Space = SimulationSpace::Local;
    /// No particle is emitted while this many are alive.
    int MaxParticles = 1000;
};

struct EmissionModule {
    struct Burst {
        /// Seconds into the cycle.
        float Time = 0;
        int Count = 0;
    };

    bool Enabled = true;
    /// Particles per second.
    float RateOverTime = 10.0f;
    std::vector<Burst> Bursts;
};

enum class ShapeType {
    /// From inside a sphere, moving away from its centre.
    Sphere,
    /// From a disc in the emitter's xy plane, moving along +z within HalfAngle of it.
    Cone,
    /// From inside a box centred on the emitter, moving along +z.
    Box,
};

struct ShapeModule {
    bool Enabled = true;
    ShapeType Type = ShapeType::Cone;
    float Radius = 1.0f;
    /// Cone half-angle in degrees.
    float HalfAngle = 25.0f;
    /// Box dimensions.
    Vec3 BoxSize{1.0f};
};

struct ColorOverLifetimeModule {
    bool Enabled = false;
    /// Multiplies the start colour over the particle's life.
    ParticleGradient Color;
};

struct SizeOverLifetimeModule {
    bool Enabled = false;
    /// Multiplies the start size over the particle's life.
    ParticleCurve Size;
};

struct NoiseModule {
    bool Enabled = false;
    /// Speed of the wander in metres per second.
    float Strength = 1.0f;
    /// Spatial frequency of the field (per metre).
    float Frequency = 0.5f;
    /// How fast the field itself changes (per second).
    float ScrollSpeed = 0.25f;
};

}  // namespace tw
