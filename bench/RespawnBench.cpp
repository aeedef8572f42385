// A respawn as the run flow does it today (the reset control on track 0): the old athlete
// destroyed at the frame's end, a new one built, and the frame it happens in. Counts the heap
// allocations it makes too, for the work of reusing the athlete's objects instead.
#include <benchmark/benchmark.h>

#include <atomic>
#include <new>

#include "engine/Loop.h"
#include "game/core/GameInput.h"
#include "game/fx/GameShaders.h"
#include "game/net/RemoteConfig.h"
#include "game/run/Bootstrap.h"
#include "game/run/GameManager.h"

extern "C" void* __libc_malloc(size_t);
extern "C" void __libc_free(void*);

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = __libc_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    __libc_free(p);
}

namespace tw {
namespace {

void BM_RespawnFrame(benchmark::State& state) {
    RegisterGameShaders();
    RemoteConfig::LogStream = nullptr;
    RemoteConfig::SetServerUrl("https://127.0.0.1:9");
    GameInput::Reset();
    Loop loop;
    GameManager* gm = Bootstrap::Init();
    gm->StartMap(0);
    for (int i = 0; i < 60; ++i) loop.Frame(1.0f / 60.0f);
    long before = allocations;
    for (auto _ : state) {
        gm->ResetPlayer(gm->Player);
        loop.Frame(1.0f / 60.0f);
    }
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations - before),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RespawnFrame)->Unit(benchmark::kMicrosecond);

// The same frame without a respawn, for comparison.
void BM_SteadyFrame(benchmark::State& state) {
    RegisterGameShaders();
    RemoteConfig::LogStream = nullptr;
    RemoteConfig::SetServerUrl("https://127.0.0.1:9");
    GameInput::Reset();
    Loop loop;
    GameManager* gm = Bootstrap::Init();
    gm->StartMap(0);
    for (int i = 0; i < 60; ++i) loop.Frame(1.0f / 60.0f);
    long before = allocations;
    for (auto _ : state) loop.Frame(1.0f / 60.0f);
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations - before),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw
