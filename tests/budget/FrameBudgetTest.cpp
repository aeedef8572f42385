// The frame budget of the whole game (track, athlete, camera, effects, post-processing)
// drawn offscreen: heap allocations of a steady frame, and the render targets a frame needs.
// Our code allocates nothing once everything has grown to size; the platform's own (GL
// driver, SDL) are counted apart.
// Only the main thread counts: the remote fetch's worker is no part of a frame. An
// allocation is ours when the first caller outside the C and C++ libraries is this program
// (the game is linked into it); the shader compiler inside the GL driver is C++ too.
#include <dlfcn.h>
#include <execinfo.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "engine/Loop.h"
#include "engine/particles/TrailRenderer.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Quality.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Window.h"
#include "engine/scene/Event.h"
#include "game/athlete/PlayerController.h"
#include "game/core/GameInput.h"
#include "game/fx/GameShaders.h"
#include "game/net/RemoteConfig.h"
#include "game/run/Bootstrap.h"
#include "game/run/GameManager.h"
#include "tests/support/TempDataDir.h"

// The sanitizers bring their own allocator: no hooks there, and the counting tests skip.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TW_ALLOCATION_HOOKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TW_ALLOCATION_HOOKS 0
#endif
#endif
#ifndef TW_ALLOCATION_HOOKS
#define TW_ALLOCATION_HOOKS 1
#endif

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

namespace {
thread_local bool counting = false;
std::atomic<long> ours{0};      // our code, directly or through the C++ library
std::atomic<long> platform{0};  // the GL driver and SDL, C or C++

const void* ProgramBase() {
    static const void* base = [] {
        Dl_info d{};
        dladdr(reinterpret_cast<void*>(&ProgramBase), &d);
        return d.dli_fbase;
    }();
    return base;
}

// Frames: this, Note, the allocation function, then its caller.
[[gnu::noinline]] bool FromOurCode() {
    void* frames[14];
    int n = backtrace(frames, 14);
    for (int i = 3; i < n; ++i) {
        Dl_info d{};
        if (!dladdr(frames[i], &d) || !d.dli_fname) continue;
        if (d.dli_fbase == ProgramBase()) return true;
        std::string_view lib(d.dli_fname);
        if (lib.find("libstdc++") == std::string_view::npos &&
            lib.find("libc.so") == std::string_view::npos)
            return false;
    }
    return false;
}

[[gnu::noinline, maybe_unused]] void Note() {
    counting = false;  // backtrace and dladdr may allocate themselves
    ++(FromOurCode() ? ours : platform);
    counting = true;
}
}  // namespace

#if TW_ALLOCATION_HOOKS
void* operator new(std::size_t n) {
    if (counting) Note();
    if (void* p = __libc_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    __libc_free(p);
}
// Our code allocates through operator new only; C allocations are the platform's.
extern "C" void* malloc(size_t n) {
    if (counting) ++platform;
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
    if (counting) ++platform;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) {
    if (counting) ++platform;
    return __libc_realloc(p, n);
}
#endif

namespace tw {
namespace {

class FrameBudgetTest : public ::testing::TestWithParam<int> {
protected:
    static Window* SharedWindow() {
        static std::unique_ptr<Window> w = [] {
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            WindowOptions o;
            o.Width = 320;
            o.Height = 180;
            o.Hidden = true;
            return Window::Open(o);
        }();
        return w.get();
    }

    void SetUp() override {
        FromOurCode();  // the unwinder loads on first use
        ProgramBase();
        window = SharedWindow();
        if (!window) GTEST_SKIP() << "no GLES 3 context";
        RegisterGameShaders();
        RemoteConfig::LogStream = nullptr;
        RemoteConfig::SetServerUrl("https://127.0.0.1:9");
        GameInput::Reset();
        loop = std::make_unique<Loop>();
        loop->Render = [this] { pipeline.Render(loop->GetScene(), window->Frame()); };
        game = Bootstrap::Init();
        ASSERT_NE(game, nullptr);
        game->StartMap(GetParam());
    }
    void TearDown() override {
        GameInput::Reset();
        loop.reset();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) loop->Frame(1.0f / 60.0f);
    }
    // Allocations (ours, the platform's) over n frames.
    std::pair<long, long> Count(int n) {
        long a = ours, b = platform;
        counting = true;
        Frames(n);
        counting = false;
        return {ours - a, platform - b};
    }
    void Report(const char* what, std::pair<long, long> c, int frames) {
        std::printf(
            "[ allocations ] track %d, %s: ours %.2f, the GL driver's and SDL's %.2f a frame\n",
            GetParam(), what, static_cast<double>(c.first) / frames,
            static_cast<double>(c.second) / frames);
    }

    TempDataDir data;
    Window* window = nullptr;
    RenderPipeline pipeline;
    std::unique_ptr<Loop> loop;
    GameManager* game = nullptr;
};

TEST_P(FrameBudgetTest, SteadyFramesAllocateNothingOfOurs) {
    if (!TW_ALLOCATION_HOOKS) GTEST_SKIP() << "no allocation counting under the sanitizers";
    // Standing at the start with the camera settled.
    Frames(120);
    ASSERT_NE(game->Player, nullptr);
    auto standing = Count(30);
    Report("standing", standing, 30);
    EXPECT_EQ(standing.first, 0);
    // The cheapest quality: the smaller view, its upscale and the kept shadow map.
    pipeline.SetQuality(Quality::Levels[Quality::Cheapest]);
    Frames(10);
    auto cheap = Count(30);
    pipeline.SetQuality(Quality::Levels[Quality::Best]);
    Report("standing, cheapest quality", cheap, 30);
    EXPECT_EQ(cheap.first, 0);

    // High in the air, tucked and spinning fast: the trail ribbon draws, the spin law runs.
    // The first few frames of the trail grow its buffers; the rest must not allocate.
    GameInput::UiPress(Ctl::Tuck, true);
    for (RigidBody* rb : game->Player->Parts()) {
        rb->SetPosition(rb->Position() + Vec3(0, 40, 0));
        rb->SetVelocity(Vec3(0.0f));
        rb->SetAngularVelocity(Vec3(0, 0, 9));
    }
    Frames(45);
    int ribbons = 0;
    for (TrailRenderer* t : loop->GetScene().FindAll<TrailRenderer>())
        ribbons += t->Emitting && t->Points().size() >= 3;
    EXPECT_GT(ribbons, 0) << "no trail draws: the flight case would prove nothing about them";
    auto flying = Count(30);
    Report("tucked in flight", flying, 30);
    EXPECT_EQ(flying.first, 0);
}

TEST_P(FrameBudgetTest, RenderTargetsTakeAtMost24BytesAPixelAtEveryQuality) {
    // A phone-sized frame: its own image, the multisampled scene in bands (or the smaller
    // 3D view and its upscale), the post chain.
    GraphicsDevice& device = GraphicsDevice::Current();
    for (int level = 0; level < Quality::Count; ++level) {
        RenderTexture::ReleaseAllTemporaries();
        size_t base = device.ColorTargetBytes();
        pipeline.SetQuality(Quality::Levels[static_cast<size_t>(level)]);
        auto phone = RenderTexture::Create(2340, 1080, 0);
        loop->Render = [&] { pipeline.Render(loop->GetScene(), *phone); };
        Frames(3);
        double perPixel = static_cast<double>(device.ColorTargetBytes() - base) / (2340.0 * 1080);
        std::printf(
            "[ targets ] track %d at 2340 x 1080, quality %d: %.2f bytes a pixel (%.1f MB), "
            "shadow map %.1f MB\n",
            GetParam(), level, perPixel, perPixel * 2340 * 1080 / 1048576.0,
            static_cast<double>(device.DepthTextureBytes()) / 1048576.0);
        EXPECT_LE(perPixel, 24.0) << "quality " << level;
        loop->Render = nullptr;
    }
    pipeline.SetQuality(Quality::Levels[Quality::Best]);
}

TEST(EventAllocationTest, InvokingBigHandlersAllocatesNothing) {
    if (!TW_ALLOCATION_HOOKS) GTEST_SKIP() << "no allocation counting under the sanitizers";
    // Handlers that capture more than a function object holds inline (the interface's).
    Event<int> e;
    std::array<double, 8> big{};
    long sum = 0;
    e.Add([big, &sum](int v) { sum += v + static_cast<long>(big[0]); });
    e.Add([big, &sum](int v) { sum -= v + static_cast<long>(big[7]); });
    e.Invoke(1);
    long before = ours;
    counting = true;
    for (int i = 0; i < 100; ++i) e.Invoke(i);
    counting = false;
    EXPECT_EQ(ours - before, 0);
    EXPECT_EQ(sum, 0);
}

INSTANTIATE_TEST_SUITE_P(Tracks, FrameBudgetTest, ::testing::Values(0, 4, 8));

}  // namespace
}  // namespace tw
