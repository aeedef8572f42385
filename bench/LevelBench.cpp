// Building each track (index -1 is the menu demo), and building it plus the first frame, in
// which its colliders join the physics world and its effects start.
#include <benchmark/benchmark.h>

#include "engine/Loop.h"
#include "engine/platform/Time.h"
#include "engine/scene/Scene.h"
#include "game/fx/GameShaders.h"
#include "game/world/Level.h"
#include "game/world/LevelBuilder.h"

namespace tw {
namespace {

Level* BuildAny(int index) {
    return index < 0 ? LevelBuilder::BuildDemo() : LevelBuilder::Build(index);
}

void BM_Build(benchmark::State& state) {
    RegisterGameShaders();
    Loop loop;
    int index = static_cast<int>(state.range(0));
    size_t objects = 0;
    for (auto _ : state) {
        Level* l = BuildAny(index);
        benchmark::DoNotOptimize(l);
        state.PauseTiming();
        objects = loop.GetScene().ObjectCount();
        loop.GetScene().DestroyImmediate(l->GetObject());
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_Build)->DenseRange(-1, 10)->Unit(benchmark::kMillisecond);

void BM_BuildAndFirstFrame(benchmark::State& state) {
    RegisterGameShaders();
    Loop loop;
    Time::FixedDeltaTime = 1.0f / 60;
    int index = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Level* l = BuildAny(index);
        loop.Frame(1.0f / 60);
        state.PauseTiming();
        loop.GetScene().DestroyImmediate(l->GetObject());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildAndFirstFrame)->DenseRange(-1, 10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tw
