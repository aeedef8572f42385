// A respawn as the run flow does it (the reset control on track 0) and the frame it happens
// in: on the athlete's own objects, and, for comparison, with the old athlete destroyed at the
// frame's end and a new one built. Counts the heap allocations too: operator new (our code
// and the C++ library) and C malloc (Bullet's aligned allocator, which the world's proxies and
// joint rows come from, and the platform's).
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
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

namespace {
std::atomic<long> allocations{0};
std::atomic<long> cAllocations{0};
}  // namespace

extern "C" void* malloc(size_t n) {
    ++cAllocations;
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
    ++cAllocations;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) {
    ++cAllocations;
    return __libc_realloc(p, n);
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

void RespawnFrames(benchmark::State& state, bool reuse) {
    RegisterGameShaders();
    RemoteConfig::LogStream = nullptr;
    RemoteConfig::SetServerUrl("https://127.0.0.1:9");
    GameInput::Reset();
    Loop loop;
    GameManager* gm = Bootstrap::Init();
    gm->ReuseAthlete = reuse;
    gm->StartMap(0);
    for (int i = 0; i < 60; ++i) loop.Frame(1.0f / 60.0f);
    long before = allocations, cBefore = cAllocations;
    for (auto _ : state) {
        gm->ResetPlayer(gm->Player);
        loop.Frame(1.0f / 60.0f);
    }
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations - before),
                                                       benchmark::Counter::kAvgIterations);
    state.counters["c_allocations"] = benchmark::Counter(
        static_cast<double>(cAllocations - cBefore), benchmark::Counter::kAvgIterations);
}

void BM_RespawnFrame(benchmark::State& state) {
    RespawnFrames(state, true);
}
BENCHMARK(BM_RespawnFrame)->Unit(benchmark::kMicrosecond);

void BM_RespawnFrameNewAthlete(benchmark::State& state) {
    RespawnFrames(state, false);
}
BENCHMARK(BM_RespawnFrameNewAthlete)->Unit(benchmark::kMicrosecond);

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
    long before = allocations, cBefore = cAllocations;
    for (auto _ : state) loop.Frame(1.0f / 60.0f);
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations - before),
                                                       benchmark::Counter::kAvgIterations);
    state.counters["c_allocations"] = benchmark::Counter(
        static_cast<double>(cAllocations - cBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw
