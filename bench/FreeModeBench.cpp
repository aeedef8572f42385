// Free mode: building one chunk of each pattern, and a 30-minute scripted free run of the whole
// game (headless, fixed step) that reports the streamer's worst frame and whether resident
// memory stays flat from the first minute to the last.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Loop.h"
#include "engine/physics/RaycastHit.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/athlete/PlayerController.h"
#include "game/core/GameInput.h"
#include "game/core/MapInfo.h"
#include "game/fx/GameShaders.h"
#include "game/net/RemoteConfig.h"
#include "game/run/Bootstrap.h"
#include "game/run/GameManager.h"
#include "game/world/FreeRunner.h"
#include "game/world/Gfx.h"
#include "game/world/Level.h"
#include "game/world/LevelBuilder.h"
#include "game/world/Surface.h"

namespace tw {
namespace {

// The first chunk number of each pattern (0..2 are fixed, the rest drawn from the number).
int IndexOfPattern(int pattern) {
    if (pattern < 3) return pattern;
    for (int i = 3;; ++i)
        if (LevelBuilder::Rng(static_cast<uint64_t>(i) * 977 + 13).Int(0, 5) == pattern) return i;
}

size_t TreeSize(const Object* o) {
    size_t n = 1;
    for (const Object* ch : o->Children()) n += TreeSize(ch);
    return n;
}

void BM_FreeChunk(benchmark::State& state) {
    RegisterGameShaders();
    Loop loop;
    Level* level = LevelBuilder::Build(MapInfo::FreeIndex);
    const int index = IndexOfPattern(static_cast<int>(state.range(0)));
    size_t objects = 0;
    for (auto _ : state) {
        Object* chunk = loop.GetScene().Create("Chunk", level->GetObject());
        benchmark::DoNotOptimize(LevelBuilder::BuildFreeChunk(level, chunk, 100, index));
        state.PauseTiming();
        objects = TreeSize(chunk);
        loop.GetScene().DestroyImmediate(chunk);
        state.ResumeTiming();
    }
    state.counters["index"] = index;
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_FreeChunk)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// Preferences written by the run go to a folder of their own, removed afterwards.
struct ScratchData {
    ScratchData() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tw-bench-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) dir = tmpl;
        Paths::SetDataDir(dir);
        Prefs::Reload();
    }
    ~ScratchData() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
};

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// Thirty minutes of a free run at 60 fixed frames per second. The athlete hops forward on his
// own; every two seconds he is carried on as if he had landed 15 m further and fallen there
// (checkpoint, then respawn), some 7 m/s on average; at minutes 2 and 4 he resets to the start,
// which regrows the course from its first chunk. The streamer's own work is timed frame by
// frame.
void BM_FreeRunSoak(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ScratchData data;
        RegisterGameShaders();
        RemoteConfig::LogStream = nullptr;
        RemoteConfig::SetServerUrl("https://127.0.0.1:9");
        Loop loop;
        GameManager* gm = Bootstrap::Init();
        gm->StartMap(MapInfo::FreeIndex);
        FreeRunner* runner = gm->CurrentLevel->Get<FreeRunner>();
        // The loop leaves the streamer alone; it runs here, under the stopwatch.
        runner->SetEnabled(false);

        using Clock = std::chrono::steady_clock;
        const int frames = minutes * 60 * 60;
        double worst = 0, total = 0, rssMinute = 0, farthest = 0, frameWorst = 0, cpuWorst = 0;
        int over = 0;
        int worstFrame = 0, resets = 0, carries = 0;
        for (int f = 0; f < frames; ++f) {
            if (f % 60 == 0) GameInput::UiPress(Ctl::Tuck, true);
            if (f % 60 == 1) GameInput::UiPress(Ctl::Tuck, false);
            // Resets at minutes 2 and 4 regrow the course from chunk 0; then on and on.
            if (f == 2 * 3600 || f == 4 * 3600) {
                GameInput::UiPress(Ctl::Reset, true);
                ++resets;
            }
            if (f == 2 * 3600 + 2 || f == 4 * 3600 + 2) GameInput::UiPress(Ctl::Reset, false);
            if (f % 120 == 90 && gm->Player) {
                const float x = gm->CurrentLevel->Checkpoint.x + 15;
                RaycastHit hits[8];
                loop.Physics().SyncTransforms();
                int n = loop.Physics().Raycast({x, 30, 0}, {0, -1, 0}, 40, hits, 8);
                for (int i = 0; i < n; ++i)
                    if (Surface* s = Surface::Find(hits[i].HitCollider);
                        s && s->Kind == SurfaceKind::Ground) {
                        gm->OnLanded(gm->Player, s, {x, 0, 0});
                        gm->Player->Crash("УПАЛ!");
                        ++carries;
                        break;
                    }
            }
            auto start = Clock::now();
            const double cpu0 = ThreadCpuMs();
            runner->Update();
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            cpuWorst = std::max(cpuWorst, ThreadCpuMs() - cpu0);
            over += ms > 2.0;
            total += ms;
            if (ms > worst) {
                worst = ms;
                worstFrame = f;
            }
            start = Clock::now();
            loop.Frame(1 / 60.0f);
            frameWorst =
                std::max(frameWorst,
                         std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            farthest = std::max(farthest, static_cast<double>(runner->FarthestX()));
            if (f == 3600 - 1) rssMinute = ResidentMb();
        }
        const double rssEnd = ResidentMb();
        state.counters["minutes"] = minutes;
        state.counters["chunks_built"] = runner->NextIndex();
        state.counters["farthest_m"] = farthest;
        state.counters["carries"] = carries;
        state.counters["resets"] = resets;
        state.counters["chunk_ms_max"] = worst;
        state.counters["chunk_ms_max_frame"] = worstFrame;
        state.counters["chunk_ms_mean"] = total / frames;
        // Wall time counts the moments the machine gave the thread to others; CPU time not.
        state.counters["chunk_cpu_ms_max"] = cpuWorst;
        state.counters["chunk_frames_over_2ms"] = over;
        // The rest of the frame: physics (new colliders join it), the athlete, the updates.
        state.counters["frame_ms_max"] = frameWorst;
        state.counters["rss_mb_1min"] = rssMinute;
        state.counters["rss_mb_end"] = rssEnd;
        state.counters["rss_growth_pct"] = (rssEnd / rssMinute - 1) * 100;
        state.counters["materials_end"] = static_cast<double>(Gfx::CachedCount());
        state.counters["objects_end"] = static_cast<double>(loop.GetScene().ObjectCount());
    }
}
BENCHMARK(BM_FreeRunSoak)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tw
