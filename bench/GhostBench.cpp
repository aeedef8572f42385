// What the ghost costs a frame: posing its figure from a three-minute record and reading its
// banked score (CPU), recording one step and one pose, and the draw calls it adds to a frame
// (its pieces share a mesh and a material: one instanced draw).
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include "bench/OffscreenWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/athlete/GhostVisual.h"
#include "game/fx/GameShaders.h"

namespace tw {
namespace {

// A full record: three minutes of poses walking along x, a banking every few seconds.
RunRecord FullRun() {
    RunRecord r;
    r.Reserve();
    Vec3 pos[RunRecord::Bones];
    Quat rot[RunRecord::Bones];
    for (uint32_t k = 0; k < RunRecord::MaxPoses; ++k) {
        for (int i = 0; i < RunRecord::Bones; ++i) {
            pos[i] = Vec3(0.05f * static_cast<float>(k), 1.0f + 0.1f * static_cast<float>(i), 0);
            rot[i] = glm::angleAxis(0.01f * static_cast<float>(k), Vec3(0, 0, 1));
        }
        r.AddPose(0.025f * static_cast<float>(k), pos, rot);
        if (k % 160 == 0) r.AddScore(0.025f * static_cast<float>(k), static_cast<int32_t>(k));
    }
    r.FinishStep = 1;
    return r;
}

void GhostFrame(benchmark::State& state) {
    Scene scene;
    const RunRecord run = FullRun();
    GhostVisual* ghost = scene.Create("Ghost")->Add<GhostVisual>();
    ghost->Show(&run);
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        if (t > 180.0f) t = 0;
        ghost->SetTime(t);
        benchmark::DoNotOptimize(run.BankedAt(t));
    }
}
BENCHMARK(GhostFrame)->Unit(benchmark::kMicrosecond);

void RecordStepAndPose(benchmark::State& state) {
    RunRecord r;
    r.Reserve();
    InputState in;
    Vec3 pos[RunRecord::Bones]{};
    Quat rot[RunRecord::Bones]{};
    uint32_t k = 0;
    for (auto _ : state) {
        if (r.Steps >= RunRecord::MaxSteps - 1) {
            state.PauseTiming();
            r.Clear();
            state.ResumeTiming();
        }
        in.Held[0] = (++k % 30) < 15;
        r.RecordStep(in);
        r.AddPose(static_cast<float>(k) * 0.016f, pos, rot);
    }
}
BENCHMARK(RecordStepAndPose)->Unit(benchmark::kMicrosecond);

// The draw calls of a small scene with and without the ghost in it.
void GhostDrawCalls(benchmark::State& state) {
    if (!bench::OffscreenWindow()) {
        state.SkipWithError("no GLES 3 context");
        return;
    }
    RenderSettings::Reset();
    RegisterGameShaders();
    Scene scene;
    Object* cam = scene.Create("Main Camera");
    cam->tag = Camera::MainTag;
    cam->SetPosition({0, 1.5f, -8});
    cam->Add<Camera>();
    const RunRecord run = FullRun();
    GhostVisual* ghost = scene.Create("Ghost")->Add<GhostVisual>();
    auto frame = RenderTexture::Create(320, 180, 24);
    RenderPipeline pipeline;
    pipeline.Render(scene, *frame);
    const int without = pipeline.LastStats().DrawCalls;
    ghost->Show(&run);
    ghost->SetTime(0.5f);
    pipeline.Render(scene, *frame);
    glFinish();
    for (auto _ : state) {
        pipeline.Render(scene, *frame);
        glFinish();
    }
    state.counters["draw_calls_added"] = pipeline.LastStats().DrawCalls - without;
    state.counters["pieces_visible"] = pipeline.LastStats().VisibleRenderers;
}
BENCHMARK(GhostDrawCalls)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tw
