// Cost of the particle work a frame carries: a full ambient emitter, its billboards, the
// prewarm when a track is built, an emitter no camera sees, and a trail ribbon.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/particles/ParticleSystem.h"
#include "engine/particles/TrailRenderer.h"
#include "engine/platform/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"

namespace tw {
namespace {

ParticleSystem* Ambient(Scene& scene, float rate, float life) {
    auto* ps = scene.Create("Ambient")->Add<ParticleSystem>();
    ps->Main.Duration = 5;
    ps->Main.Looping = true;
    ps->Main.Prewarm = true;
    ps->Main.StartLifetime = life;
    ps->Main.StartSpeed = 0.3f;
    ps->Main.StartSize = {0.05f, 0.1f};
    ps->Main.GravityModifier = 0.02f;
    ps->Main.Space = SimulationSpace::World;
    ps->Main.MaxParticles = 1500;
    ps->Emission.RateOverTime = rate;
    ps->Shape.Type = ShapeType::Box;
    ps->Shape.BoxSize = {80, 14, 12};
    ps->Noise.Enabled = true;
    ps->Noise.Strength = 0.4f;
    ps->Noise.Frequency = 0.3f;
    return ps;
}

// One frame of a full (capped) ambient emitter with noise.
void BM_AmbientFrame1500(benchmark::State& state) {
    Scene scene;
    ParticleSystem* ps = Ambient(scene, 400, 6);
    ps->Play();
    for (auto _ : state) {
        ps->Simulate(1.0f / 60.0f);
        benchmark::DoNotOptimize(ps->Particles().data());
    }
    state.counters["particles"] = ps->ParticleCount();
}
BENCHMARK(BM_AmbientFrame1500)->Unit(benchmark::kMicrosecond);

void BM_AmbientBillboards1500(benchmark::State& state) {
    Scene scene;
    ParticleSystem* ps = Ambient(scene, 400, 6);
    ps->Play();
    SpriteGeometry g;
    Quat cam = Euler(8, 0, 0);
    for (auto _ : state) {
        g.Clear();
        ps->BuildBillboards(cam, g);
        benchmark::DoNotOptimize(g.Positions.data());
    }
    state.counters["vertices"] = g.VertexCount();
}
BENCHMARK(BM_AmbientBillboards1500)->Unit(benchmark::kMicrosecond);

// A full emitter behind the camera, through the scene's update as the game runs it: it only
// notes the time it missed.
void BM_AmbientOutOfView(benchmark::State& state) {
    Time::Reset();
    Scene scene;
    scene.Create("Camera")->Add<Camera>();  // looks along +z
    ParticleSystem* ps = Ambient(scene, 400, 6);
    ps->GetObject()->SetPosition({0, 0, -80});
    ps->Play();
    Time::DeltaTime = 1.0f / 60.0f;
    for (auto _ : state) {
        ps->Update();
        benchmark::DoNotOptimize(ps->HiddenTime());
    }
    state.counters["particles"] = ps->ParticleCount();
}
BENCHMARK(BM_AmbientOutOfView)->Unit(benchmark::kMicrosecond);

// What building a track pays per ambient emitter: rate x life particles run ahead.
void BM_AmbientPrewarm(benchmark::State& state) {
    auto rate = static_cast<float>(state.range(0));
    for (auto _ : state) {
        Scene scene;
        ParticleSystem* ps = Ambient(scene, rate, 8);
        ps->Play();
        benchmark::DoNotOptimize(ps->ParticleCount());
    }
}
BENCHMARK(BM_AmbientPrewarm)->Arg(30)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_TrailRecordAndRibbon(benchmark::State& state) {
    Time::Reset();
    Scene scene;
    Object* o = scene.Create("Hand");
    auto* t = o->Add<TrailRenderer>();
    t->Time = 0.28f;
    t->MinVertexDistance = 0.04f;
    t->WidthCurve = ParticleCurve::Linear(0, 0.12f, 1, 0);
    SpriteGeometry g;
    float x = 0;
    for (auto _ : state) {
        Time::GameTime += 1.0 / 60.0;
        x += 0.15f;
        o->SetPosition({x, std::sin(x), 0});
        t->Record();
        g.Clear();
        t->BuildRibbon({x, 2, -10}, g);
        benchmark::DoNotOptimize(g.Positions.data());
    }
    state.counters["points"] = static_cast<double>(t->Points().size());
}
BENCHMARK(BM_TrailRecordAndRibbon)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw
