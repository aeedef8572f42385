/*
 * Moves, ages, removes and emits the particles of one emitter, then turns the survivors into
 * camera-facing squares. Update decides whether to step at all; Simulate does the work for a step,
 * first on the particles already alive and then, through EmitSegment and EmitOne, on those born
 * during it. Play and Update both use RunAhead to cover a long span in a few big steps. Births
 * share one generator, so the order of draws in EmitOne fixes how a seeded effect looks. The
 * particle box kept by Simulate and EmitOne feeds WorldBounds, which InView tests against the
 * cameras.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/particles/ParticleNoise.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

namespace tw {

namespace {

// A cycle shorter than this would make the emission loop spin.
constexpr float MinDuration = 0.01f;
constexpr Vec3 StandardGravity{0.0f, -9.81f, 0.0f};

// Plain shared counter without synchronisation, so systems must be constructed on one thread at a
// time.
uint32_t nextSeed = 0;

}  // namespace

// Multiplying by an odd constant modulo 2^32 maps different counter values to different seeds, so
// no two systems share a default seed until the counter wraps. The seed depends on construction
// order; call SetSeed for a repeatable effect.
ParticleSystem::ParticleSystem() : seed(0x9E3779B9u * ++nextSeed) {
    rng.Seed(seed);
}

Vec3 ParticleSystem::WorldGravity() {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->Gravity() : StandardGravity;
}

// Restarts the random draws and nothing else: live particles, the birth count and the noise clock
// carry on, so set the seed before the first emission to replay an effect.
void ParticleSystem::SetSeed(uint32_t s) {
    seed = s;
    rng.Seed(s);
}

// Testing playing, not emitting, keeps a one-shot that was started earlier and is still finishing
// from being started a second time.
void ParticleSystem::Start() {
    if (Main.PlayOnAwake && !playing) Play();
}

// After Stop, playing is false but the remaining particles still have to age, hence both tests for
// being idle.
void ParticleSystem::Update() {
    if (!playing && particles.empty()) return;
    float dt = Time::DeltaTime;
    if (!InView()) {
        hidden += dt;
        return;
    }
    // The missed time is replayed before this frame's own step, so noise and emission advance in
    // order.
    if (hidden > 0) {
        // Whatever ran longer than the settle span would look the same.
        RunAhead(std::min(hidden, SettleSpan()));
        hidden = 0;
    }
    Simulate(dt);
}

// Rounds the longest life up to whole cycles: with a Duration of 2 and a life of 5, ceil(2.5)
// gives 3 cycles, or 6 seconds. A one-shot gets one more cycle, 8 seconds here, because it may
// still be emitting for up to a cycle before its last particle starts to age.
float ParticleSystem::SettleSpan() const {
    float duration = std::max(Main.Duration, MinDuration);
    float life = Main.StartLifetime.Largest();
    return duration * std::max(1.0f, std::ceil(life / duration)) + (Main.Looping ? 0 : duration);
}

void ParticleSystem::RunAhead(float seconds) {
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) return;
    // 0.25 seconds becomes 3 steps of about 0.083; 5 seconds would need 50, so it is cut to 8
    // steps of 0.625.
    int n = std::clamp(static_cast<int>(std::ceil(seconds / PrewarmStep)), 1, MaxRunAheadSteps);
    for (int i = 0; i < n; ++i) Simulate(seconds / static_cast<float>(n));
}

// Starts as a point at the object, which is what remains when there are neither particles nor an
// emission shape to enclose.
Bounds ParticleSystem::WorldBounds() const {
    const Object* o = GetObject();
    Vec3 at = o->Position();
    Quat rot = o->Rotation();
    Bounds b{at, at};
    bool any = false;
    if (anyBounds && !particles.empty()) {
        b = particleBounds;
        if (Main.Space == SimulationSpace::Local)
            b = b.Transformed(glm::translate(Mat4(1.0f), at) * glm::mat4_cast(rot));
        any = true;
    }
    if (emitting && Shape.Enabled) {
        // Absolute sizes keep Min below Max when a dimension is negative. The cone borrows the
        // sphere's cube, which encloses its disc.
        Vec3 half(0.0f);
        switch (Shape.Type) {
            case ShapeType::Box:
                half = 0.5f * glm::abs(Shape.BoxSize);
                break;
            case ShapeType::Sphere:
            case ShapeType::Cone:
                half = Vec3(std::abs(Shape.Radius));
                break;
        }
        Bounds shape =
            Bounds{-half, half}.Transformed(glm::translate(Mat4(1.0f), at) * glm::mat4_cast(rot));
        if (any) {
            b.Encapsulate(shape.Min);
            b.Encapsulate(shape.Max);
        } else {
            b = shape;
        }
    }
    // Half a square's side, doubled for sizes that grow over the lifetime.
    float grow = std::max(Main.StartSize.Largest(), 0.0f);
    b.Min -= Vec3(grow);
    b.Max += Vec3(grow);
    return b;
}

// The box is worked out at most once, and not at all when no active camera belongs to this scene.
bool ParticleSystem::InView() const {
    const Scene* scene = GetObject()->GetScene();
    bool anyCamera = false;
    Bounds b;
    bool haveBounds = false;
    for (const Camera* c : Camera::All()) {
        if (!c->IsActiveAndEnabled() || c->GetObject()->GetScene() != scene) continue;
        anyCamera = true;
        if (!haveBounds) {
            b = WorldBounds();
            haveBounds = true;
        }
        if (c->ViewFrustum().Visible(b)) return true;
    }
    return !anyCamera;
}

// Builds a new array instead of calling reserve on the old one, because reserve cannot shrink.
// When the cap went down, the oldest particles are kept and the rest dropped.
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
    // Read before anything is emitted: particles left from an earlier run rule out prewarming,
    // which would age them by the whole span.
    bool prewarm = Main.Prewarm && Main.Looping && particles.empty();
    // Both flags must be set before RunAhead, since Simulate emits nothing while emitting is
    // false.
    playing = true;
    emitting = true;
    if (!prewarm) return;
    // Whole cycles covering the longest life: the population and the cycle phase both end
    // where a system that had always been running would be.
    RunAhead(SettleSpan());
}

void ParticleSystem::Stop() {
    emitting = false;
    playing = false;
}

void ParticleSystem::Clear() {
    particles.clear();
    anyBounds = false;
    rateCarry = 0;
    if (!emitting) playing = false;
}

// With a scale of 0.5 a count of 5 becomes 3 (2.5 rounds away from zero); with 0.25 a count of 1
// rounds to 0 and is raised to 1. Scales above 1 do not add particles.
int ParticleSystem::Scaled(int count) {
    if (count <= 0 || EmissionScale >= 1.0f) return count;
    // A burst keeps at least one particle, so every effect still shows.
    return std::max(1, static_cast<int>(
                           std::lround(static_cast<float>(count) * std::max(EmissionScale, 0.0f))));
}

void ParticleSystem::Emit(int count) {
    Vec3 g = GravityInSpace();
    count = Scaled(count);
    for (int i = 0; i < count; ++i) EmitOne(0.0f, g);
}

// Local positions are turned by the object's rotation when drawn, so gravity is turned the
// opposite way first and still pulls down in the world when the emitter is tilted.
Vec3 ParticleSystem::GravityInSpace() const {
    Vec3 g = WorldGravity() * Main.GravityModifier;
    if (Main.Space == SimulationSpace::Local) g = glm::inverse(GetObject()->Rotation()) * g;
    return g;
}

// Brings a newborn from its birth to the end of the step. Simulate repeats this arithmetic in its
// loop, so a change here must be made there too.
void ParticleSystem::Advance(Particle& p, float dt, Vec3 gravity) const {
    // Exact under constant gravity, so prewarming in long steps puts particles where short
    // frames would have.
    p.Position += (p.Velocity + 0.5f * dt * gravity) * dt;
    // Must follow the position, which is computed from the velocity at the start of the step. From
    // rest with gravity -10, one step of 1 second moves -5; two of 0.5 move -1.25 and -3.75, the
    // same total.
    p.Velocity += gravity * dt;
    if (Noise.Enabled && Noise.Strength != 0.0f) {
        // The field drifts along a diagonal as it scrolls; each particle reads its own part.
        auto s = static_cast<float>(noiseTime * Noise.ScrollSpeed) + p.NoiseOffset;
        Vec3 q = p.Position * Noise.Frequency + Vec3(s, 0.61f * s, 0.37f * s);
        p.NoiseVelocity = ParticleNoise::Sample(q) * Noise.Strength;
        p.NoiseRead = true;
        // The push moves the position without entering Velocity, so the wander does not build up
        // into speed.
        p.Position += p.NoiseVelocity * dt;
    }
}

// Old particles are moved and the dead removed before emission. That frees slots under the cap,
// and newborns are not moved twice, as EmitOne has already advanced them to the end of the step.
void ParticleSystem::Simulate(float dt) {
    // Written as a negated comparison so that NaN is rejected along with zero and negative steps.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    Vec3 g = GravityInSpace();
    noiseTime += dt;

    // The same arithmetic as Advance, with everything that does not depend on the particle
    // taken out of the loop.
    const Vec3 drift = 0.5f * dt * g;
    const Vec3 gain = g * dt;
    const bool noise = Noise.Enabled && Noise.Strength != 0.0f;
    const auto scroll = static_cast<float>(noiseTime * Noise.ScrollSpeed);
    const float freq = Noise.Frequency, strength = Noise.Strength;
    // Every `every`-th step (a power of two: a mask, no division) a particle reads the field
    // again, in turns by birth order.
    uint32_t every = 1;
    while (every < 8 && static_cast<float>(every * 2) * dt <= NoiseRefresh) every *= 2;
    // At 60 steps a second, 4 steps last 0.067 seconds and 8 would last 0.133, so every is 4 and
    // the mask 3. A particle with Serial 5 then reads when turn is 3, 7, 11 and so on. With steps
    // of 0.1 the mask is 0 and each step reads.
    const uint32_t mask = every - 1;
    const uint32_t turn = steps++;
    Particle* data = particles.data();
    size_t dead = 0, n = particles.size();
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (size_t i = 0; i < n; ++i) {
        Particle& p = data[i];
        p.Age += dt;
        // Also ends particles with a zero or NaN lifetime. The erase below must use the same test,
        // because dead decides whether it runs.
        if (!(p.Age < p.Lifetime)) {
            ++dead;
            continue;
        }
        p.Position += (p.Velocity + drift) * dt;
        p.Velocity += gain;
        if (noise) {
            if (!p.NoiseRead || ((p.Serial + turn) & mask) == 0) {
                float s = scroll + p.NoiseOffset;
                Vec3 q = p.Position * freq + Vec3(s, 0.61f * s, 0.37f * s);
                p.NoiseVelocity = ParticleNoise::Sample(q) * strength;
                p.NoiseRead = true;
            }
            p.Position += p.NoiseVelocity * dt;
        }
        lo = glm::min(lo, p.Position);
        hi = glm::max(hi, p.Position);
    }
    // The dead go in a pass of their own: moving each survivor down right after storing its
    // fields one by one would stall on reading it back whole.
    if (dead > 0) std::erase_if(particles, [](const Particle& p) { return !(p.Age < p.Lifetime); });
    // Without survivors lo and hi are still inverted; anyBounds then marks the box as unusable.
    // Both are set before emission because EmitOne extends them.
    particleBounds = {lo, hi};
    anyBounds = !particles.empty();

    float duration = std::max(Main.Duration, MinDuration);
    float left = dt;
    // Cuts the step at cycle ends. With a Duration of 5, time 4.9 and a step of 0.3, it emits for
    // 4.9 to 5 with 0.2 left over, wraps to 0, then emits for 0 to 0.2.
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

// stepEnd is the time remaining in the step after to, so to - at + stepEnd is the age a particle
// born at at has reached when the step ends.
void ParticleSystem::EmitSegment(float from, float to, float stepEnd, Vec3 gravity) {
    if (!Emission.Enabled) return;
    float seg = to - from;
    if (Emission.RateOverTime > 0.0f && std::isfinite(Emission.RateOverTime)) {
        // The fraction is carried over: at 10 per second and 60 steps a second, about 0.17 is
        // added per step and a particle appears roughly every sixth.
        rateCarry += Emission.RateOverTime * std::clamp(EmissionScale, 0.0f, 1.0f) * seg;
        auto n = static_cast<int>(std::floor(rateCarry));
        rateCarry -= static_cast<float>(n);
        // Spread over the segment so a steady stream does not clump once per frame.
        for (int k = 0; k < n; ++k) {
            // For two births between 0 and 0.2 this gives 0.1 and 0.2, so the older one is stored
            // first.
            float at = from + seg * (static_cast<float>(k) + 1.0f) / static_cast<float>(n);
            EmitOne(to - at + stepEnd, gravity);
        }
    }
    for (const auto& b : Emission.Bursts) {
        float at = std::max(b.Time, 0.0f);
        // The half-open range lets a burst on a boundary fire once, in the segment that starts
        // there. One timed at or beyond the cycle's end does not fire.
        if (at >= from && at < to)
            for (int k = 0, n = Scaled(b.Count); k < n; ++k) EmitOne(to - at + stepEnd, gravity);
    }
}

// A full system returns before drawing any random number. Adding or reordering draws below changes
// the look of existing seeds.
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
                // Too close to the centre there is no usable outward direction, so a random one is
                // drawn.
                dir = len > 1e-6f ? pos / len : rng.OnUnitSphere();
                break;
            }
            case ShapeType::Cone: {
                // Tilt grows with the distance from the axis, up to the half-angle at the rim.
                Vec2 q = rng.InsideUnitCircle();
                float r = glm::length(q);
                // On the axis the tilt is practically zero, so any unit vector will do; this one
                // avoids dividing by zero.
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
    // Drawn even with noise off, so switching the module on does not shift later draws.
    p.NoiseOffset = rng.Range(0.0f, 100.0f);
    p.Serial = births++;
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
        // A life that ended within the step is not stored, though its draws and Serial are used
        // up.
        if (!(p.Age < p.Lifetime)) return;
        Advance(p, advance, gravity);
    }
    particles.push_back(p);
    // Keeps WorldBounds covering newborns until the next step. Without a valid box the old one is
    // replaced, since it may be stale or inverted.
    if (anyBounds) {
        particleBounds.Encapsulate(p.Position);
    } else {
        particleBounds = {p.Position, p.Position};
        anyBounds = true;
    }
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
    // Written in place: the arrays keep their size from frame to frame, so this neither
    // allocates nor pays for a push per vertex.
    size_t first = out.Positions.size(), n = particles.size();
    // Four corners and six indices per particle. The pointers are taken after growing, which may
    // move the arrays.
    out.Grow(4 * n, 6 * n);
    Vec3* pos = out.Positions.data() + first;
    Vec2* uv = out.UVs.data() + first;
    Color* col = out.Colors.data() + first;
    uint32_t* idx = out.Indices.data() + out.Indices.size() - 6 * n;
    // Indices count from the vertices already in out: with 8 present, the first square starts at 8
    // and the next at 12.
    auto base = static_cast<uint32_t>(first);
    for (const Particle& p : particles) {
        Vec3 c = local ? origin + rot * p.Position : p.Position;
        SpriteGeometry::WriteBillboard(pos, uv, col, idx, base, c, CurrentSize(p), right, up,
                                       CurrentColor(p));
        pos += 4, uv += 4, col += 4, idx += 6, base += 4;
    }
}

}  // namespace tw
