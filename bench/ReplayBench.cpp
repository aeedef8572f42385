// The replay's costs: one sample of the athlete's eleven bones per recording frame (the goal
// is at most 5 µs), the ring's memory, a playback frame, encoding six seconds of GIF, and a
// whole save from the replay screen as the player waits for it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Script.h"

#include "bench/OffscreenWindow.h"
#include "engine/Loop.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Time.h"
#include "engine/render/GifWriter.h"
#include "engine/render/RenderPipeline.h"
#include "game/athlete/PlayerController.h"
#include "game/camera/Replay.h"
#include "game/camera/ReplayGif.h"
#include "game/core/InputState.h"
#include "game/fx/GameShaders.h"
#include "game/net/RemoteConfig.h"
#include "game/progress/Skins.h"
#include "game/run/Bootstrap.h"
#include "game/run/GameManager.h"
#include "game/run/VisualFigure.h"

namespace tw {
namespace {

struct Athlete {
    Loop loop;
    InputState input;
    PlayerController* player = nullptr;
    VisualFigure figure;

    Athlete() {
        RegisterGameShaders();
        player = PlayerController::Spawn(Vec3(0, 3, 0), &input, nullptr, true, nullptr,
                                         Skins::Current());
        loop.Frame(1.0f / 60.0f);
        figure.Set(player->Visual());
    }
};

// Every call takes a sample: the worst frame of recording.
void BM_ReplayRecord(benchmark::State& state) {
    Athlete a;
    Replay replay;
    for (auto _ : state) {
        Time::GameTime += Replay::SampleStep;
        replay.Record(a.figure);
    }
    state.counters["ring_bytes"] = static_cast<double>(replay.MemoryBytes());
    state.counters["samples"] = replay.Count();
}
BENCHMARK(BM_ReplayRecord)->Unit(benchmark::kMicrosecond);

// One frame of playback: bisection, eleven interpolated bones posed, trails driven.
void BM_ReplayPlay(benchmark::State& state) {
    Athlete a;
    Replay replay;
    for (int i = 0; i < 400; ++i) {
        Time::GameTime += Replay::SampleStep;
        replay.Record(a.figure);
    }
    replay.Begin(&a.figure);
    for (auto _ : state) replay.Play(1.0f / 60.0f);
    replay.End();
}
BENCHMARK(BM_ReplayPlay)->Unit(benchmark::kMicrosecond);

// Pictures like the replay's: a sky gradient over a striped lawn with a figure moving across
// and a little noise, 480×270.
std::vector<uint8_t> Picture(int k) {
    const int w = 480, h = 270;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    uint32_t seed = 12345u + static_cast<uint32_t>(k);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            int n = static_cast<int>(seed >> 29) - 4;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            float fx = static_cast<float>(x - (100 + k * 2)), fy = static_cast<float>(y - 150);
            if (fx * fx + fy * fy < 900) {
                p[0] = 180, p[1] = 230, p[2] = 40;
            } else if (y < 120) {
                p[0] = static_cast<uint8_t>(90 + n + y / 4);
                p[1] = static_cast<uint8_t>(150 + n + y / 5);
                p[2] = static_cast<uint8_t>(220 + n / 2);
            } else {
                bool stripe = ((x + k * 3) / 40) % 2 == 0;
                p[0] = static_cast<uint8_t>(60 + n);
                p[1] = static_cast<uint8_t>((stripe ? 170 : 150) + n);
                p[2] = static_cast<uint8_t>(50 + n);
            }
            p[3] = 255;
        }
    return rgba;
}

// Six seconds at 25 pictures a second, handed over and written out by the worker.
void BM_GifEncodeSixSeconds(benchmark::State& state) {
    std::vector<std::vector<uint8_t>> frames;
    for (int k = 0; k < 150; ++k) frames.push_back(Picture(k));
    const std::string path = "/tmp/tw_bench_" + std::to_string(getpid()) + ".gif";
    for (auto _ : state) {
        GifWriter w;
        if (!w.Begin(path, 480, 270, 4)) {
            state.SkipWithError("cannot write the GIF");
            break;
        }
        for (const auto& f : frames) w.Add(f);
        GifWriter::Result r = w.Wait();
        benchmark::DoNotOptimize(r.Frames);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_GifEncodeSixSeconds)->Unit(benchmark::kMillisecond);

// The worker's share of one picture: palette and dithering only.
void BM_GifQuantizeFrame(benchmark::State& state) {
    std::vector<uint8_t> rgba = Picture(0), indices(480 * 270);
    for (auto _ : state) {
        GifWriter::Quantize(rgba.data(), 480, 270, indices.data());
        benchmark::DoNotOptimize(indices.data());
    }
}
BENCHMARK(BM_GifQuantizeFrame)->Unit(benchmark::kMicrosecond);

// The main thread's share of a save: one 480×270 picture of the track rendered offscreen, and
// the read-back of the one before it collected (the encoding runs on the worker).
void BM_ReplayGifCapture(benchmark::State& state) {
    if (!bench::OffscreenWindow()) {
        state.SkipWithError("no GLES 3 context");
        return;
    }
    RegisterGameShaders();
    RemoteConfig::SetServerUrl("https://127.0.0.1:9");
    Loop loop;
    GameManager* gm = Bootstrap::Init();
    gm->StartMap(0);
    for (int i = 0; i < 90; ++i) loop.Frame(1.0f / 60.0f);
    const std::string path = "/tmp/tw_bench_capture_" + std::to_string(getpid()) + ".gif";
    ReplayGif* gif = gm->ReplayExport();
    gif->FrameTarget = 0;
    for (auto _ : state) {
        if (!gif->Busy() && !gm->SaveReplay(path, nullptr)) {
            state.SkipWithError("cannot save");
            break;
        }
        gif->LateUpdate();
        if (gif->FramesTaken() >= gif->FramesTotal()) {
            state.PauseTiming();
            while (gif->Busy()) {
                gif->LateUpdate();
                gif->Update();
            }
            state.ResumeTiming();
        }
    }
    while (gif->Busy()) {
        gif->LateUpdate();
        gif->Update();
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ReplayGifCapture)->Unit(benchmark::kMillisecond);

// A whole save of track 0's replay as the player meets it: the game at 1280×720 with every
// displayed frame rendered (offscreen window), the save started on the replay screen and the
// frames run at 60 a second until the file is written. Time is from the start to the report;
// counters: displayed frames it took and their mean length, and the replay screen's frame
// without a save (idle_frame_ms) to set against it. The argument is the frame length in ms the
// pictures may fill: 0 one picture a frame, 17 the game's own, 1000 as many as the read-backs
// hold in every frame.
void BM_ReplaySaveTrack0(benchmark::State& state) {
    Window* window = bench::OffscreenWindow();
    if (!window) {
        state.SkipWithError("no GLES 3 context");
        return;
    }
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tw-replaysave-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Paths::SetDataDir(dir.string());
    RegisterGameShaders();
    RemoteConfig::LogStream = nullptr;
    RemoteConfig::SetServerUrl("https://127.0.0.1:9");
    Screen::SetSize(window->Frame().Width(), window->Frame().Height());
    Loop loop;
    RenderPipeline pipeline;
    loop.Render = [&] {
        pipeline.Render(loop.GetScene(), window->Frame());
        window->Present();
    };
    GameManager* gm = Bootstrap::Init();
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/scripts/track0.txt");
    std::stringstream text;
    text << in.rdbuf();
    ScriptPlayer script(ParseScript(text.str()).Steps);
    gm->StartMap(0);
    const double start = Time::GameTime;
    // Long enough for the six seconds the replay keeps.
    for (int i = 0; i < 7 * 60 && gm->State == GameState::Playing; ++i) {
        script.Feed(Time::GameTime - start);
        loop.Frame(1.0f / 60.0f);
    }
    gm->StartReplay();
    if (gm->State != GameState::Replay) {
        state.SkipWithError("no replay to save");
        return;
    }
    const auto idle0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i) loop.Frame(1.0f / 60.0f);
    state.counters["idle_frame_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - idle0)
            .count() /
        30;
    const std::string path = (dir / "replay.gif").string();
    gm->ReplayExport()->FrameTarget = static_cast<double>(state.range(0)) / 1000.0;
    long frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        bool finished = false;
        const auto t0 = std::chrono::steady_clock::now();
        if (!gm->SaveReplay(path, [&](const GifWriter::Result&) { finished = true; })) {
            state.SkipWithError("cannot save");
            break;
        }
        while (!finished) {
            loop.Frame(1.0f / 60.0f);
            ++frames;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double saves = static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(frames) / saves;
    state.counters["pictures"] = gm->ReplayExport()->FramesTotal();
    state.counters["frame_ms"] = frames > 0 ? 1000.0 * seconds / static_cast<double>(frames) : 0;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReplaySaveTrack0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Arg(0)
    ->Arg(17)
    ->Arg(1000);

}  // namespace
}  // namespace tw
