/*
 * Configures particle systems and trails in code around one generated dot texture and two
 * materials made on demand. The particle effects check for the sprite material first, have Make
 * create a stopped and emptied emitter, set its modules and only then play it. Dust, Sparks,
 * Splash and Confetti are presets over Burst, which also schedules the removal of its object. New
 * objects go into the parent's scene, or the current one without a parent; with no scene the
 * result is null, so callers have to check it.
 */
#include "game/fx/Fx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/particles/TrailRenderer.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/DestroyAfter.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/progress/SaveData.h"

namespace tw {

namespace {

constexpr std::array<Color, 5> ConfettiColors = {
    Color(1, 0.35f, 0.35f, 1), Color(1, 0.85f, 0.2f, 1), Color(0.69f, 0.99f, 0.05f, 1),
    Color(0.3f, 0.6f, 1, 1), Color(0.85f, 0.4f, 1, 1)};

const Vec3 Up(0, 1, 0);

}  // namespace

std::shared_ptr<Texture2D> Fx::SoftDot() {
    if (softDot) return softDot;
    constexpr int N = SoftDotSize;
    // Starts fully white and opaque; the loop rewrites only the alpha bytes, leaving the tint to
    // the particle colour.
    std::vector<uint8_t> rgba(static_cast<size_t>(N) * N * 4, 255);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            // Pixel centres map into -1..1, which keeps the dot symmetric: with N = 64, j = 0
            // gives -0.984 and j = 63 gives 0.984.
            float u = ((j + 0.5f) / N) * 2 - 1;
            float v = ((i + 0.5f) / N) * 2 - 1;
            // Falls from 1 at the centre to 0 at radius 1; the corners, at about 1.39, clamp to
            // transparent. The smoothstep below then flattens both ends: d = 0.5 stays 0.5 and is
            // stored as alpha 127.
            float d = Clamp01(1 - std::sqrt(u * u + v * v));
            rgba[(static_cast<size_t>(i) * N + j) * 4 + 3] =
                static_cast<uint8_t>(d * d * (3 - 2 * d) * 255);
        }
    auto t = Texture2D::Create(N, N);
    t->Wrap = TextureWrapMode::Clamp;
    t->SetPixels32(rgba);
    t->Apply();
    softDot = t;
    return softDot;
}

Shader* Fx::SpriteShader() {
    return Shader::Find(SpriteShaderName);
}

std::shared_ptr<Material> Fx::ParticleMat() {
    // Looked up before the cache is considered, so a missing shader gives null even after a
    // material was made. An existing material keeps the shader it was created with.
    Shader* s = SpriteShader();
    if (!s) return nullptr;
    if (!particleMat) {
        particleMat = Material::Create(s);
        particleMat->Name = "Particles";
        particleMat->SetMainTexture(SoftDot());
    }
    return particleMat;
}

std::shared_ptr<Material> Fx::TrailMat() {
    Shader* s = SpriteShader();
    if (!s) return nullptr;
    if (!trailMat) {
        trailMat = Material::Create(s);
        trailMat->Name = "Trails";
    }
    return trailMat;
}

// Takes pos in world space, unlike Trail with its local offset.
ParticleSystem* Fx::Make(const std::string& name, Object* parent, Vec3 pos) {
    Scene* scene = parent ? parent->GetScene() : Scene::Current();
    if (!scene) return nullptr;
    Object* o = scene->Create(name, parent);
    o->SetPosition(pos);
    auto* ps = o->Add<ParticleSystem>();
    // Quiet until configured.
    ps->Stop();
    ps->Clear();
    o->Add<ParticleSystemRenderer>()->SetSharedMaterial(ParticleMat());
    return ps;
}

ParticleSystem* Fx::Burst(Vec3 pos, Color color, int count, float speed, float size, float life,
                          float gravity, float spread, Object* parent, std::optional<Vec3> dir) {
    if (!ParticleMat()) return nullptr;
    ParticleSystem* ps = Make("Burst", parent, pos);
    if (!ps) return nullptr;
    // A negative count becomes 0 before it sets both the particle limit and the burst size.
    count = std::max(count, 0);
    MainModule& m = ps->Main;
    m.Duration = 0.1f;
    m.Looping = false;
    m.PlayOnAwake = false;
    // The range ends at life itself, so no particle outlasts the figure the removal delay below is
    // based on. Dust, with life 0.7, gets 0.42 to 0.7 s.
    m.StartLifetime = {0.6f * life, life};
    m.StartSpeed = {0.4f * speed, speed};
    m.StartSize = {0.6f * size, size};
    m.StartColor = color;
    m.GravityModifier = gravity;
    m.Space = SimulationSpace::World;
    m.MaxParticles = count;

    ps->Emission.RateOverTime = 0;
    ps->Emission.Bursts = {{0.0f, count}};

    if (dir) {
        ps->Shape.Type = ShapeType::Cone;
        ps->Shape.HalfAngle = 35;
        ps->GetObject()->SetRotation(LookRotation(*dir, Up));
    } else {
        ps->Shape.Type = ShapeType::Sphere;
    }
    ps->Shape.Radius = spread;

    // The white keys keep the start colour's hue; only alpha changes, from 1 through 0.8 at half
    // life to 0.
    ps->ColorOverLifetime.Enabled = true;
    ps->ColorOverLifetime.Color.SetKeys({{Color::White(), 0}, {Color::White(), 1}},
                                        {{1.0f, 0}, {0.8f, 0.5f}, {0.0f, 1}});
    ps->SizeOverLifetime.Enabled = true;
    ps->SizeOverLifetime.Size = ParticleCurve::Linear(0, 1, 1, 0.2f);

    ps->Play();
    // The extra half second lets the last particle finish before its object goes: a splash with
    // life 1.1 is removed after 1.6 s.
    ps->GetObject()->Add<DestroyAfter>(life + 0.5f);
    return ps;
}

void Fx::Dust(Vec3 pos, Color c) {
    // The slightly negative gravity makes dust hang and drift up instead of falling.
    Burst(pos, Color(c.r, c.g, c.b, 0.7f), 14, 2.2f, 0.45f, 0.7f, -0.05f, 0.25f, nullptr, Up);
}

void Fx::Sparks(Vec3 pos, Color c) {
    Burst(pos, c, 18, 5, 0.18f, 0.5f, 0.6f, 0.3f);
}

void Fx::Splash(Vec3 pos) {
    Burst(pos, Color(0.75f, 0.9f, 1, 0.9f), 40, 7, 0.3f, 1.1f, 1.2f, 0.4f, nullptr, Up);
}

void Fx::Confetti(Vec3 pos) {
    // Each colour needs its own emitter, so one call makes five objects and 125 particles, removed
    // after 2.7 s.
    for (Color c : ConfettiColors) Burst(pos + Up, c, 25, 9, 0.22f, 2.2f, 1.1f, 0.5f, nullptr, Up);
}

ParticleSystem* Fx::Ambient(Object* parent, Vec3 center, Vec3 box, Color c, float rate, float size,
                            float speed, float gravity, float life, Vec3 dir) {
    if (!ParticleMat()) return nullptr;
    ParticleSystem* ps = Make("Ambient", parent, center);
    if (!ps) return nullptr;
    // The emitter starts its particles along its own +z: turn it to dir, and its box back so
    // that the box stays the one given in world axes.
    if (glm::length(dir) > 1e-6f && glm::normalize(dir) != Vec3(0, 0, 1)) {
        const Vec3 f = glm::normalize(dir);
        // An up hint nearly parallel to f would leave the roll undefined, so within about 8
        // degrees of vertical the z axis takes over.
        const Quat rot = LookRotation(f, std::fabs(f.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0));
        ps->GetObject()->SetRotation(rot);
        // The inverse rotation can turn extents negative, hence the abs. With dir straight down, a
        // box of 20 x 2 x 10 becomes 20 x 10 x 2 in the emitter's axes.
        box = glm::abs(glm::inverse(rot) * box);
    }
    MainModule& m = ps->Main;
    m.Duration = 5;
    m.Looping = true;
    m.Prewarm = true;
    m.PlayOnAwake = false;
    m.StartLifetime = life;
    m.StartSpeed = speed;
    m.StartSize = {0.5f * size, size};
    m.StartColor = c;
    m.GravityModifier = gravity;
    m.Space = SimulationSpace::World;
    // The live count settles near rate * life, so with a life of 10 s this cap is reached at 150
    // particles per second.
    m.MaxParticles = AmbientMaxParticles;

    ps->Emission.RateOverTime = rate;
    ps->Shape.Type = ShapeType::Box;
    ps->Shape.BoxSize = box;
    ps->Noise.Enabled = true;
    ps->Noise.Strength = 0.4f;
    ps->Noise.Frequency = 0.3f;

    ps->Play();
    return ps;
}

TrailRenderer* Fx::Trail(Object* parent, Vec3 localPos, Color c) {
    Scene* scene = parent ? parent->GetScene() : Scene::Current();
    if (!scene) return nullptr;
    Object* o = scene->Create("Trail", parent);
    o->SetLocalPosition(localPos);
    auto* t = o->Add<TrailRenderer>();
    t->SetSharedMaterial(TrailMat());
    t->Time = 0.28f;
    t->MinVertexDistance = 0.04f;
    t->WidthCurve = ParticleCurve::Linear(0, 0.12f, 1, 0);
    t->ColorGradient.SetKeys({{c, 0}, {c, 1}}, {{0.75f, 0}, {0.0f, 1}});
    t->CastShadows = false;
    t->Emitting = false;
    return t;
}

TrailRenderer* Fx::Trail(Object* parent, Vec3 localPos, const std::vector<Color>& colors,
                         float width, float time) {
    // Reuses the single-colour trail for the object, material and vertex spacing, then replaces
    // its time, width and gradient.
    TrailRenderer* t = Trail(parent, localPos, colors.empty() ? Color::White() : colors[0]);
    if (!t) return nullptr;
    t->Time = time;
    t->WidthCurve = ParticleCurve::Linear(0, width, 1, 0);
    size_t n = std::min(colors.size(), static_cast<size_t>(MaxTrailColors));
    std::vector<ParticleGradient::ColorKey> keys;
    // Three colours land at 0, 0.5 and 1. A single colour takes position 0, which avoids dividing
    // by n - 1 = 0.
    for (size_t k = 0; k < n; ++k)
        keys.push_back({colors[k], n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0});
    if (keys.empty()) keys.push_back({Color::White(), 0});
    t->ColorGradient.SetKeys(keys, {{0.9f, 0}, {0.6f, 0.6f}, {0.0f, 1}});
    return t;
}

ParticleSystem* Fx::TrailSparks(Object* parent, Vec3 localPos, const std::vector<Color>& colors) {
    if (!ParticleMat()) return nullptr;
    // Make expects a world position, so the offset passes through the parent's transform first.
    ParticleSystem* ps =
        Make("Sparks", parent, parent ? parent->TransformPoint(localPos) : localPos);
    if (!ps) return nullptr;
    Color first = colors.empty() ? Color::White() : colors.front();
    Color last = colors.empty() ? Color::White() : colors.back();
    MainModule& m = ps->Main;
    m.Duration = 1;
    m.Looping = true;
    m.PlayOnAwake = false;
    m.StartLifetime = {0.25f, 0.6f};
    m.StartSpeed = {0.2f, 1.5f};
    m.StartSize = {0.05f, 0.13f};
    // Only the two end colours matter here; those between them are ignored.
    m.StartColor = {first, last};
    m.GravityModifier = 0.4f;
    m.Space = SimulationSpace::World;
    m.MaxParticles = TrailSparksMaxParticles;

    ps->Emission.RateOverTime = 45;
    // With the system already playing, the owner can turn sparks on and off through this flag
    // alone. At 45 per second and at most 0.6 s of life, about 27 are alive, far below the cap.
    ps->Emission.Enabled = false;
    ps->Shape.Type = ShapeType::Sphere;
    ps->Shape.Radius = 0.06f;
    ps->ColorOverLifetime.Enabled = true;
    ps->ColorOverLifetime.Color.SetKeys({{Color::White(), 0}, {Color::White(), 1}},
                                        {{1.0f, 0}, {0.0f, 1}});
    ps->Play();
    return ps;
}

void Fx::Vibrate() {
    if (SaveData::Vibration()) Haptics::Vibrate();
}

}  // namespace tw
