#pragma once
// A CPU-simulated particle emitter on a scene object. It advances on the scaled game clock in
// Update (so slow motion and pause apply); Simulate() advances it by hand.
//
// Emission follows cycles of Main.Duration seconds: a steady rate plus bursts at given times
// into the cycle. A looping system starts a new cycle at the end of each one; a one-shot
// stops emitting and stays alive until its last particle dies. The shape is placed by the
// object's position and rotation (the object's scale does not stretch it).
//
// While no camera of its scene sees its bounds, a system started by the scene (Update) does
// not simulate: it keeps the time it missed and runs it ahead in a few long steps once seen
// again. Without any camera it always simulates.
//
// Every system has its own seeded generator: the same seed, settings and calls give the same
// particles. New systems take successive seeds from a fixed sequence.
#include <cstdint>
#include <vector>

#include "engine/particles/Particle.h"
#include "engine/particles/ParticleModules.h"
#include "engine/particles/ParticleRandom.h"
#include "engine/particles/SpriteGeometry.h"
#include "engine/render/Bounds.h"
#include "engine/scene/Component.h"

namespace tw {

class ParticleSystem : public Component {
public:
    /// Shortest time step used to run a system ahead (prewarm, catching up)...
    static constexpr float PrewarmStep = 0.1f;
    /// ...and the most steps it takes: motion under gravity is exact in long steps, and the
    /// noise is a slow wander, so a long run ahead costs no more than a few frames.
    static constexpr int MaxRunAheadSteps = 8;
    /// Each particle reads the noise field at most this long apart (seconds); in between it
    /// keeps the push it read. The field is smooth on a scale of metres and a particle moves
    /// centimetres in that time, so reading it for every particle every frame would cost four
    /// times as much for no visible difference.
    static constexpr float NoiseRefresh = 0.075f;

    ParticleSystem();

    /// Share of the set particle counts every system emits (rates, bursts, Emit): below 1 at
    /// the cheaper drawing qualities.
    static inline float EmissionScale = 1.0f;
    /// count scaled by EmissionScale; at least one when count is.
    static int Scaled(int count);

    MainModule Main;
    EmissionModule Emission;
    ShapeModule Shape;
    ColorOverLifetimeModule ColorOverLifetime;
    SizeOverLifetimeModule SizeOverLifetime;
    NoiseModule Noise;

    /// Starts emitting from the beginning of a cycle (nothing while already emitting). Slots
    /// for Main.MaxParticles particles are reserved here. A looping, prewarmed system without
    /// live particles first runs ahead until it is full.
    void Play();
    /// Stops emitting; live particles finish their lives.
    void Stop();
    /// Removes every live particle.
    void Clear();
    /// Emits count particles now (within the cap), whether or not the system plays.
    void Emit(int count);
    /// Advances by dt seconds: moves, ages and removes particles, then emits.
    void Simulate(float dt);

    bool IsPlaying() const { return playing; }
    bool IsEmitting() const { return emitting; }
    /// Emitting, or some particle still alive.
    bool IsAlive() const { return emitting || !particles.empty(); }
    int ParticleCount() const { return static_cast<int>(particles.size()); }
    /// Seconds into the current cycle.
    float CycleTime() const { return time; }

    uint32_t Seed() const { return seed; }
    /// Restarts the generator from seed.
    void SetSeed(uint32_t s);

    /// Live particles in the simulation space, oldest first.
    const std::vector<Particle>& Particles() const { return particles; }
    /// Particle slots reserved.
    size_t Capacity() const { return particles.capacity(); }
    Vec3 WorldPosition(const Particle& p) const;
    /// Start colour times the colour over lifetime.
    Color CurrentColor(const Particle& p) const;
    /// Start size times the size over lifetime.
    float CurrentSize(const Particle& p) const;

    /// World box around the live particles (as of the last step) and, while emitting, the
    /// emission shape, grown by the largest particle.
    Bounds WorldBounds() const;
    /// Some live camera of this scene sees WorldBounds(), or the scene has none.
    bool InView() const;
    /// Seconds the scene's updates skipped because nobody saw the system.
    float HiddenTime() const { return hidden; }
    /// Advances by seconds in at most MaxRunAheadSteps steps.
    void RunAhead(float seconds);

    /// Appends one camera-facing square per particle, spanned by the camera's right and up.
    void BuildBillboards(Quat cameraRotation, SpriteGeometry& out) const;

    /// The gravity particles fall by: the physics world's, or standard gravity without one.
    static Vec3 WorldGravity();

    void Start() override;
    void Update() override;

private:
    void Advance(Particle& p, float dt, Vec3 gravity) const;
    void EmitOne(float advance, Vec3 gravity);
    /// Time after which a system in its current state looks the same whatever ran longer.
    float SettleSpan() const;
    void EmitSegment(float from, float to, float stepEnd, Vec3 gravity);
    void Reserve();
    Vec3 GravityInSpace() const;

    std::vector<Particle> particles;
    ParticleRandom rng;
    uint32_t seed = 1;
    float time = 0;
    float rateCarry = 0;
    double noiseTime = 0;
    uint32_t births = 0;
    float hidden = 0;
    Bounds particleBounds;  // simulation space
    bool anyBounds = false;
    uint32_t steps = 0;
    bool playing = false;
    bool emitting = false;
};

}  // namespace tw
