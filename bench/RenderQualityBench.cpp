// Track 0's densest frame drawn offscreen at a laptop's and a phone's resolution, per quality
// level. The densest frame is the one of the scripted run (scripts/track0.txt at 60 frames a
// second) that submits the most triangles; the run is played again up to it, then drawn.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/Script.h"
#include "bench/OffscreenWindow.h"
#include "engine/Loop.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Time.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "game/fx/GameShaders.h"
#include "game/net/RemoteConfig.h"
#include "game/run/Bootstrap.h"
#include "game/run/GameManager.h"

namespace {

using namespace tw;

// The quality levels' names, best first (Quality::Levels' order). Index = the benchmark's
// second argument.
const char* const Levels[] = {"high", "level 1", "level 2", "level 3", "low"};
static_assert(std::size(Levels) == Quality::Count);

constexpr int RunFrames = 400;

std::vector<ScriptStep> Track0Script() {
    std::ifstream f(std::string(TW_SOURCE_DIR) + "/scripts/track0.txt");
    std::string text{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    return ParseScript(text).Steps;
}

// Plays track 0 with its script for frames frames; onFrame after each.
void Play(Loop& loop, int frames, const std::function<void(int)>& onFrame) {
    GameManager* gm = Bootstrap::Init();
    gm->StartMap(0);
    double start = Time::GameTime;
    ScriptPlayer script(Track0Script());
    for (int i = 0; i < frames; ++i) {
        Input::BeginFrame();
        script.Feed(Time::GameTime - start);
        loop.Frame(1 / 60.0f);
        if (onFrame) onFrame(i);
    }
}

// The frame of the run with the most triangles, found once at a small size of the same shape.
int DensestFrame() {
    static int densest = [] {
        Loop loop;
        RenderPipeline pipeline;
        auto frame = RenderTexture::Create(320, 180, 0);
        Screen::SetSize(320, 180);
        int best = 0, bestTriangles = -1;
        loop.Render = [&] { pipeline.Render(loop.GetScene(), *frame); };
        Play(loop, RunFrames, [&](int i) {
            if (pipeline.LastStats().Triangles > bestTriangles) {
                bestTriangles = pipeline.LastStats().Triangles;
                best = i;
            }
        });
        return best;
    }();
    return densest;
}

void RenderQuality(benchmark::State& state) {
    if (!bench::OffscreenWindow()) {
        state.SkipWithError("no GLES 3 context");
        return;
    }
    RegisterGameShaders();
    RemoteConfig::LogStream = nullptr;
    RemoteConfig::SetServerUrl("https://127.0.0.1:9");
    const int width = static_cast<int>(state.range(0)), height = width == 1280 ? 720 : 1080;
    const int level = static_cast<int>(state.range(1));
    int densest = DensestFrame();

    Loop loop;
    Screen::SetSize(width, height);
    Play(loop, densest + 1, nullptr);
    RenderPipeline pipeline;
    pipeline.SetQuality(Quality::Levels[static_cast<size_t>(level)]);
    RenderTexture::ReleaseAllTemporaries();
    GraphicsDevice& device = GraphicsDevice::Current();
    size_t before = device.ColorTargetBytes();
    auto frame = RenderTexture::Create(width, height, 0);
    pipeline.Prewarm(loop.GetScene(), *frame);
    glFinish();
    for (auto _ : state) {
        pipeline.Render(loop.GetScene(), *frame);
        glFinish();
    }
    const RenderStats& s = pipeline.LastStats();
    state.SetLabel(std::string(Levels[level]) + " " + std::to_string(width) + "x" +
                   std::to_string(height));
    state.counters["frame"] = densest;
    state.counters["draw_calls"] = s.DrawCalls;
    state.counters["triangles"] = s.Triangles;
    // Every colour target the frame needs (the frame itself, the multisampled scene, effects).
    state.counters["target_bytes_per_px"] =
        static_cast<double>(device.ColorTargetBytes() - before) / (width * height);
}

}  // namespace

BENCHMARK(RenderQuality)
    ->ArgsProduct({{1280, 2340}, benchmark::CreateDenseRange(0, std::size(Levels) - 1, 1)})
    ->ArgNames({"width", "level"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);
