#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/particles/ParticleNoise.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Time.h"
#include "engine/scene/Object.h"

namespace tw {

namespace {

// A cycle shorter than this would make the emission loop spin.
constexpr float MinDuration = 0.01f;
constexpr Vec3 StandardGravity{0.0f, -9.81f, 0.0f};

uint32_t nextSeed = 0;

}  // namespace

ParticleSystem::ParticleSystem() : seed(0x9E3779B9u * ++nextSeed) {
    rng.Seed(seed);
}

Vec3 ParticleSystem::WorldGravity() {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->Gravity() : StandardGravity;
}

void ParticleSystem::SetSeed(uint32_t s) {
    seed = s;
    rng.Seed(s);
}

void ParticleSystem::Start() {
    if (Main.PlayOnAwake && !playing) Play();
}

void ParticleSystem::Update() {
    if (playing || !particles.empty()) Simulate(Time::DeltaTime);
}

void ParticleSystem::Reserve() {
    auto cap = static_cast<size_t>(std::max(Main.MaxParticles, 0));
    if (particles.capacity() == cap) return;
    std::vector<Particle> slots;
    slots.reserve(cap);
    for (const Particle& p : particles)
        if (slots.size() < cap) slots.push_back(p);
    particles.swap(slots);
}

void ParticleSystem::Play() {
    if (emitting) return;
    Reserve();
    time = 0;
    rateCarry = 0;
    bool prewarm = Main.Prewarm && Main.Looping && particles.empty();
    playing = true;
    emitting = true;
    if (!prewarm) return;
    // Whole cycles covering the longest life: the population and the cycle phase both end
    // where a system that had always been running would be.
    float duration = std::max(Main.Duration, MinDuration);
    float span = duration * std::max(1.0f, std::ceil(Main.StartLifetime.Largest() / duration));
    int steps = std::max(1, static_cast<int>(std::ceil(span / PrewarmStep)));
    for (int i = 0; i < steps; ++i) Simulate(span / static_cast<float>(steps));
}

void ParticleSystem::Stop() {
    emitting = false;
    playing = false;
}

void ParticleSystem::Clear() {
    particles.clear();
    rateCarry = 0;
    if (!emitting) playing = false;
}

void ParticleSystem::Emit(int count) {
    Vec3 g = GravityInSpace();
    for (int i = 0; i < count; ++i) EmitOne(0.0f, g);
}

Vec3 ParticleSystem::GravityInSpace() const {
    Vec3 g = WorldGravity() * Main.GravityModifier;
    if (Main.Space == SimulationSpace::Local) g = glm::inverse(GetObject()->Rotation()) * g;
    return g;
}

void ParticleSystem::Advance(Particle& p, float dt, Vec3 gravity) const {
    // Exact under constant gravity, so prewarming in long steps puts particles where short
    // frames would have.
    p.Position += (p.Velocity + 0.5f * dt * gravity) * dt;
    p.Velocity += gravity * dt;
    if (Noise.Enabled && Noise.Strength != 0.0f) {
        // The field drifts along a diagonal as it scrolls; each particle reads its own part.
        auto s = static_cast<float>(noiseTime * Noise.ScrollSpeed) + p.NoiseOffset;
        Vec3 q = p.Position * Noise.Frequency + Vec3(s, 0.61f * s, 0.37f * s);
        p.Position += ParticleNoise::Sample(q) * (Noise.Strength * dt);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    Vec3 g = GravityInSpace();
    noiseTime += dt;

    size_t kept = 0;
    for (size_t i = 0; i < particles.size(); ++i) {
        Particle& p = particles[i];
        p.Age += dt;
        if (!(p.Age < p.Lifetime)) continue;
        Advance(p, dt, g);
        particles[kept++] = p;
    }
    particles.resize(kept);

    float duration = std::max(Main.Duration, MinDuration);
    float left = dt;
    while (emitting && left > 0.0f) {
        bool hitsEnd = left >= duration - time;
        float seg = hitsEnd ? duration - time : left;
        left -= seg;
        EmitSegment(time, time + seg, left, g);
        time = hitsEnd ? duration : time + seg;
        if (hitsEnd) {
            if (Main.Looping)
                time = 0;
            else
                emitting = false;
        }
    }
    if (!emitting && particles.empty()) playing = false;
}

void ParticleSystem::EmitSegment(float from, float to, float stepEnd, Vec3 gravity) {
    if (!Emission.Enabled) return;
    float seg = to - from;
    if (Emission.RateOverTime > 0.0f && std::isfinite(Emission.RateOverTime)) {
        rateCarry += Emission.RateOverTime * seg;
        auto n = static_cast<int>(std::floor(rateCarry));
        rateCarry -= static_cast<float>(n);
        // Spread over the segment so a steady stream does not clump once per frame.
        for (int k = 0; k < n; ++k) {
            float at = from + seg * (static_cast<float>(k) + 1.0f) / static_cast<float>(n);
            EmitOne(to - at + stepEnd, gravity);
        }
    }
    for (const auto& b : Emission.Bursts) {
        float at = std::max(b.Time, 0.0f);
        if (at >= from && at < to)
            for (int k = 0; k < b.Count; ++k) EmitOne(to - at + stepEnd, gravity);
    }
}

void ParticleSystem::EmitOne(float advance, Vec3 gravity) {
    if (particles.size() >= static_cast<size_t>(std::max(Main.MaxParticles, 0))) return;
    Particle p;
    p.Lifetime = Main.StartLifetime.Evaluate(rng);
    float speed = Main.StartSpeed.Evaluate(rng);
    p.StartSize = Main.StartSize.Evaluate(rng);
    p.StartColor = Main.StartColor.Evaluate(rng);

    Vec3 pos(0.0f), dir(0, 0, 1);
    if (Shape.Enabled) {
        switch (Shape.Type) {
            case ShapeType::Sphere: {
                pos = rng.InsideUnitSphere() * Shape.Radius;
                float len = glm::length(pos);
                dir = len > 1e-6f ? pos / len : rng.OnUnitSphere();
                break;
            }
            case ShapeType::Cone: {
                // Tilt grows with the distance from the axis, up to the half-angle at the rim.
                Vec2 q = rng.InsideUnitCircle();
                float r = glm::length(q);
                Vec2 radial = r > 1e-6f ? q / r : Vec2(1, 0);
                float tilt = Clamp(Shape.HalfAngle, 0.0f, 90.0f) * Deg2Rad * r;
                pos = Vec3(q * Shape.Radius, 0.0f);
                dir = Vec3(radial * std::sin(tilt), std::cos(tilt));
                break;
            }
            case ShapeType::Box:
                pos = Vec3(rng.Range(-0.5f, 0.5f), rng.Range(-0.5f, 0.5f), rng.Range(-0.5f, 0.5f)) *
                      Shape.BoxSize;
                break;
        }
    }
    p.NoiseOffset = rng.Range(0.0f, 100.0f);
    p.Velocity = dir * speed;
    p.Position = pos;
    if (Main.Space == SimulationSpace::World) {
        const Object* o = GetObject();
        Quat rot = o->Rotation();
        p.Position = o->Position() + rot * pos;
        p.Velocity = rot * p.Velocity;
    }
    if (advance > 0.0f) {
        p.Age = advance;
        if (!(p.Age < p.Lifetime)) return;
        Advance(p, advance, gravity);
    }
    particles.push_back(p);
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (Main.Space == SimulationSpace::World) return p.Position;
    const Object* o = GetObject();
    return o->Position() + o->Rotation() * p.Position;
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    if (!ColorOverLifetime.Enabled) return p.StartColor;
    return p.StartColor * ColorOverLifetime.Color.Evaluate(p.NormalizedAge());
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    if (!SizeOverLifetime.Enabled) return p.StartSize;
    return p.StartSize * SizeOverLifetime.Size.Evaluate(p.NormalizedAge());
}

void ParticleSystem::BuildBillboards(Quat cameraRotation, SpriteGeometry& out) const {
    Vec3 right = cameraRotation * Vec3(1, 0, 0);
    Vec3 up = cameraRotation * Vec3(0, 1, 0);
    const Object* o = GetObject();
    bool local = Main.Space == SimulationSpace::Local;
    Vec3 origin = local ? o->Position() : Vec3(0.0f);
    Quat rot = local ? o->Rotation() : Quat(1, 0, 0, 0);
    out.Reserve(out.VertexCount() + 4 * ParticleCount(), out.TriangleCount() + 2 * ParticleCount());
    for (const Particle& p : particles)
        out.AddBillboard(origin + rot * p.Position, CurrentSize(p), right, up, CurrentColor(p));
}

}  // namespace tw
