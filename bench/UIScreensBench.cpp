// The game's own interface in a running game: the HUD while track 0 is played by its script
// (the athlete moving, the score changing, popups rising), the HUD in a steady frame, and the
// menu over its demo. The timed part of a frame is the interface's: the screen manager's
// update and the score lines' refresh (update_us), the canvas's layout pass (layout_us) and its
// draw at 1280 x 720 (draw_us: the quads rebuilt when something changed and handed to the
// driver; under the software rasteriser this includes the driver's own vertex work, about
// 0.1 us a vertex, which a graphics chip does instead). The rest
// of the frame (physics, the other behaviours) runs untimed. Counters: the canvas's draw calls,
// heap allocations per frame in the timed part, and for the whole frame with the interface
// against the same frames with it switched off (the runs are deterministic, so the difference
// is the interface's).
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "app/Script.h"
#include "bench/OffscreenWindow.h"
#include "engine/Loop.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Time.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameInput.h"
#include "game/fx/GameShaders.h"
#include "game/net/RemoteConfig.h"
#include "game/run/Bootstrap.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"

// Counting replacement of the global allocator; the matching deletes use free, which the
// compiler cannot see pairs with this new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tw::bench {
namespace {

using Clock = std::chrono::steady_clock;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One game in this process: the game manager over a fresh data folder, the interface's own
// update taken out of the loop so the benchmark can time it.
struct Game {
    std::unique_ptr<Loop> loop;
    GameManager* gm = nullptr;
    UIManager* ui = nullptr;
    Canvas* canvas = nullptr;
    std::shared_ptr<RenderTexture> target;
    std::vector<ScriptStep> script;
    ScriptPlayer player;
    double runStart = 0;

    explicit Game(bool interface = true) {
        static const std::string dir = [] {
            auto d = std::filesystem::temp_directory_path() / "tw-uiscreens-bench";
            std::filesystem::remove_all(d);
            std::filesystem::create_directories(d);
            return d.string();
        }();
        Paths::SetDataDir(dir);
        RegisterGameShaders();
        RemoteConfig::LogStream = nullptr;
        RemoteConfig::SetServerUrl("https://127.0.0.1:9");
        Screen::SetSize(1280, 720);
        GameInput::Reset();
        loop = std::make_unique<Loop>();
        gm = Bootstrap::Init();
        ui = gm->UI();
        canvas = ui->Root()->GetObject()->Get<Canvas>();
        ui->SetEnabled(false);
        if (!interface) ui->Root()->GetObject()->SetActive(false);
        target = RenderTexture::Create(1280, 720, 0);
        ScriptParse parsed =
            ParseScript(ReadText(std::string(TW_SOURCE_DIR) + "/scripts/track0.txt"));
        script = std::move(parsed.Steps);
        loop->Frame(1 / 60.0f);
    }

    void StartTrack0() {
        gm->StartMap(0);
        player = ScriptPlayer(script);
        runStart = Time::GameTime;
    }

    /// The untimed part of a frame: the script's fingers, the game, a new run at the finish.
    void GameFrame(bool scripted) {
        if (scripted) {
            if (gm->State == GameState::Results) StartTrack0();
            player.Feed(Time::GameTime - runStart);
        }
        loop->Frame(1 / 60.0f);
    }

    /// The interface's part of a frame.
    double updateSeconds = 0, layoutSeconds = 0, drawSeconds = 0;
    void InterfaceFrame(bool refreshScore) {
        const auto t0 = Clock::now();
        Time::UnscaledDeltaTime = 1 / 60.0f;
        ui->Update();
        if (refreshScore) ui->RefreshScore(gm->Score);
        const auto t1 = Clock::now();
        canvas->UpdateLayout();
        const auto t2 = Clock::now();
        GraphicsDevice& d = GraphicsDevice::Current();
        d.SetTarget(target.get());
        d.SetViewport(0, 0, target->Width(), target->Height());
        RenderPipeline::Overlay.Invoke(*target);
        const auto t3 = Clock::now();
        updateSeconds += std::chrono::duration<double>(t1 - t0).count();
        layoutSeconds += std::chrono::duration<double>(t2 - t1).count();
        drawSeconds += std::chrono::duration<double>(t3 - t2).count();
    }
};

struct Timed {
    benchmark::State& state;
    long allocs = 0, frames = 0;
    uint64_t builds0 = 0;
    template <class F>
    void Run(F&& f) {
        const long a = allocations;
        const auto t0 = Clock::now();
        f();
        const auto t1 = Clock::now();
        allocs += allocations - a;
        ++frames;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        // The software rasteriser fills the pixels outside the timed part: the time above is
        // the interface's work on the CPU, up to handing the draws over.
        glFinish();
    }
    void Report(const Game& g) {
        const Canvas* canvas = g.canvas;
        const double n = static_cast<double>(std::max(frames, 1L));
        state.counters["update_us"] = 1e6 * g.updateSeconds / n;
        state.counters["layout_us"] = 1e6 * g.layoutSeconds / n;
        state.counters["draw_us"] = 1e6 * g.drawSeconds / n;
        state.counters["allocs_per_frame"] =
            static_cast<double>(allocs) / static_cast<double>(std::max(frames, 1L));
        state.counters["rebuilds_per_frame"] =
            static_cast<double>(canvas->GeometryBuilds() - builds0) / n;
        state.counters["draw_calls"] = canvas->DrawCallsLastDraw();
        state.counters["vertices"] = canvas->VertexCount();
    }
};

// Track 0 played over and over by its script; the score lines are rewritten every frame (the
// score's changed event fires several times a second, this is the worst case).
void BM_HudPlayingTrack0(benchmark::State& state) {
    if (!OffscreenWindow()) return state.SkipWithError("no GLES 3 context");
    Game g;
    g.StartTrack0();
    g.updateSeconds = g.layoutSeconds = g.drawSeconds = 0;
    Timed timed{state, 0, 0, g.canvas->GeometryBuilds()};
    int maxPopups = 0;
    for (auto _ : state) {
        g.GameFrame(true);
        timed.Run([&] { g.InterfaceFrame(true); });
        maxPopups = std::max(maxPopups, g.ui->PopupCount());
    }
    timed.Report(g);
    state.counters["max_popups"] = maxPopups;
}
BENCHMARK(BM_HudPlayingTrack0)->Unit(benchmark::kMicrosecond)->UseManualTime()->MinTime(2.0);

// The HUD with nothing changing: the athlete stands on the start platform; the score is
// refreshed with its unchanged values, as a changed event without news would.
void BM_HudSteadyFrame(benchmark::State& state) {
    if (!OffscreenWindow()) return state.SkipWithError("no GLES 3 context");
    Game g;
    g.StartTrack0();
    for (int i = 0; i < 600; ++i) {  // the hint has faded, the replay button has come
        g.GameFrame(false);
        g.InterfaceFrame(true);
    }
    g.updateSeconds = g.layoutSeconds = g.drawSeconds = 0;
    Timed timed{state, 0, 0, g.canvas->GeometryBuilds()};
    for (auto _ : state) {
        g.GameFrame(false);
        timed.Run([&] { g.InterfaceFrame(true); });
    }
    timed.Report(g);
}
BENCHMARK(BM_HudSteadyFrame)->Unit(benchmark::kMicrosecond)->UseManualTime()->MinTime(1.0);

// The menu over the demo track.
void BM_MenuFrame(benchmark::State& state) {
    if (!OffscreenWindow()) return state.SkipWithError("no GLES 3 context");
    Game g;
    for (int i = 0; i < 60; ++i) {
        g.GameFrame(false);
        g.InterfaceFrame(false);
    }
    g.updateSeconds = g.layoutSeconds = g.drawSeconds = 0;
    Timed timed{state, 0, 0, g.canvas->GeometryBuilds()};
    for (auto _ : state) {
        g.GameFrame(false);
        timed.Run([&] { g.InterfaceFrame(false); });
    }
    timed.Report(g);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond)->UseManualTime()->MinTime(1.0);

// The menu with a remote document of hostile shape: 10,000 characters of news with tags left
// open (the box shows what fits; the frames must not slow down for the rest).
void BM_MenuFrameHostileNews(benchmark::State& state) {
    if (!OffscreenWindow()) return state.SkipWithError("no GLES 3 context");
    Game g;
    std::string news(10000, 'x');
    for (size_t i = 50; i < news.size(); i += 60) news[i] = ' ';
    RemoteConfig::Apply(R"({"news":")" + news + R"(<color=#B0FC0D><b><size=900>open"})", false);
    g.gm->GoToMenu();
    for (int i = 0; i < 60; ++i) {
        g.GameFrame(false);
        g.InterfaceFrame(false);
    }
    g.updateSeconds = g.layoutSeconds = g.drawSeconds = 0;
    Timed timed{state, 0, 0, g.canvas->GeometryBuilds()};
    for (auto _ : state) {
        g.GameFrame(false);
        timed.Run([&] { g.InterfaceFrame(false); });
    }
    timed.Report(g);
    RemoteConfig::Apply("{}", false);
}
BENCHMARK(BM_MenuFrameHostileNews)->Unit(benchmark::kMicrosecond)->UseManualTime()->MinTime(1.0);

// Whole frames of track 0 (game and interface, no 3D drawing), with the interface on
// (arg 1) and switched off (arg 0): the allocations' difference is the interface's share,
// including the behaviours the loop updates (hold controls, popups, button effects).
void BM_Track0WholeFrame(benchmark::State& state) {
    if (!OffscreenWindow()) return state.SkipWithError("no GLES 3 context");
    const bool interface = state.range(0) != 0;
    Game g(interface);
    g.StartTrack0();
    g.updateSeconds = g.layoutSeconds = g.drawSeconds = 0;
    Timed timed{state, 0, 0, g.canvas->GeometryBuilds()};
    for (auto _ : state) {
        timed.Run([&] {
            g.GameFrame(true);
            if (interface) g.InterfaceFrame(false);
        });
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(timed.allocs) / static_cast<double>(std::max(timed.frames, 1L));
}
BENCHMARK(BM_Track0WholeFrame)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3600)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

}  // namespace
}  // namespace tw::bench
