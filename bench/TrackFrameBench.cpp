// A rendered frame of a whole track with all its scenery: the camera pulled back so the full
// layout is in view, the game's own look (sky, fog, shadows, post-processing).
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

#include "bench/OffscreenWindow.h"
#include "engine/Loop.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "game/camera/CameraFollow.h"
#include "game/fx/GameShaders.h"
#include "game/net/RemoteConfig.h"
#include "game/run/Bootstrap.h"
#include "game/run/GameManager.h"
#include "game/world/Level.h"

namespace {

using namespace tw;

void TrackFrame(benchmark::State& state) {
    Window* window = bench::OffscreenWindow();
    if (!window) {
        state.SkipWithError("no GLES 3 context");
        return;
    }
    RegisterGameShaders();
    RemoteConfig::LogStream = nullptr;
    RemoteConfig::SetServerUrl("https://127.0.0.1:9");
    Loop loop;
    GameManager* gm = Bootstrap::Init();
    gm->StartMap(static_cast<int>(state.range(0)));
    loop.Frame(1 / 60.0f);

    // Frame every renderer of the track.
    float x0 = 1e9f, x1 = -1e9f;
    for (Renderer* r : Renderer::All()) {
        float x = r->GetObject()->Position().x;
        if (std::abs(x) > 400) continue;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
    }
    gm->Follow()->SetEnabled(false);
    Object* cam = gm->Cam->GetObject();
    cam->SetPosition({(x0 + x1) / 2, 8, -std::max(30.0f, (x1 - x0) * 0.9f)});

    RenderPipeline pipeline;
    RenderTexture::ReleaseAllTemporaries();
    GraphicsDevice& device = GraphicsDevice::Current();
    size_t before = device.ColorTargetBytes();
    auto frame = RenderTexture::Create(1280, 720, 0);
    pipeline.Render(loop.GetScene(), *frame);
    glFinish();
    for (auto _ : state) {
        pipeline.Render(loop.GetScene(), *frame);
        glFinish();
    }
    const RenderStats& s = pipeline.LastStats();
    state.counters["draw_calls"] = s.DrawCalls;
    state.counters["triangles"] = s.Triangles;
    state.counters["visible"] = s.VisibleRenderers;
    state.counters["objects"] = static_cast<double>(loop.GetScene().ObjectCount());
    // Every colour target this frame needs (the frame itself, multisampled scene, post chain).
    state.counters["target_bytes_per_px"] =
        static_cast<double>(device.ColorTargetBytes() - before) / (1280.0 * 720.0);
    state.counters["shadow_map_MB"] = static_cast<double>(device.DepthTextureBytes()) / 1048576.0;
}

}  // namespace

BENCHMARK(TrackFrame)->DenseRange(0, 10)->Unit(benchmark::kMillisecond)->UseRealTime();
