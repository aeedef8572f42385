// A respawn brings the athlete back on its own objects: the frame it happens in allocates
// nothing from our code, whichever way it comes (reset, crash, net, the menu demo's drop).
// (The reset respawns at once; the others when their wait runs out.)
// What is left is Bullet's own: the broadphase gives every body that enters the world a proxy
// and a tree leaf from its aligned allocator (C malloc), as it does for a new athlete.
// Only the main thread counts: the remote fetch's worker is no part of a frame.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>

#include "engine/Loop.h"
#include "engine/physics/RigidBody.h"
#include "game/athlete/PlayerController.h"
#include "game/core/GameInput.h"
#include "game/fx/GameShaders.h"
#include "game/net/RemoteConfig.h"
#include "game/run/Bootstrap.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"
#include "game/world/Level.h"
#include "tests/support/TempDataDir.h"

// The sanitizers bring their own allocator: no hooks there, and the counting test skips.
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
std::atomic<long> cxx{0};  // operator new: our code and the C++ library on its behalf
std::atomic<long> c{0};    // C malloc: Bullet's aligned allocator and the platform's
}  // namespace

#if TW_ALLOCATION_HOOKS
void* operator new(std::size_t n) {
    if (counting) ++cxx;
    if (void* p = __libc_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    __libc_free(p);
}
extern "C" void* malloc(size_t n) {
    if (counting) ++c;
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
    if (counting) ++c;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) {
    if (counting) ++c;
    return __libc_realloc(p, n);
}
#endif

namespace tw {
namespace {

class RespawnBudgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameShaders();
        RemoteConfig::LogStream = nullptr;
        RemoteConfig::SetServerUrl("https://127.0.0.1:9");
        GameInput::Reset();
        loop = std::make_unique<Loop>();
        game = Bootstrap::Init();
        ASSERT_NE(game, nullptr);
    }
    void TearDown() override {
        GameInput::Reset();
        loop.reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) loop->Frame(1.0f / 60.0f);
    }
    // Frames until the athlete has been respawned (at most n); the allocations of the frame
    // it happened in.
    struct Counted {
        bool respawned = false;
        long cxx = 0, c = 0;
    };
    Counted CountRespawnFrame(const std::function<void()>& cause, int n) {
        PlayerController* p = game->Player;
        const int life = p->Respawns();
        Counted out;
        // A new athlete may be built where the old one lived: told apart by its count too.
        auto back = [&] {
            return game->ReuseAthlete ? game->Player == p && p->Respawns() == life + 1
                                      : game->Player != p || p->Respawns() != life;
        };
        const long a0 = cxx, b0 = c;
        // A respawn that waits: the crash's or net's popup is taken down and its effects die
        // away first, in a pause (which holds the wait), so that the frame counted is the
        // respawn's alone. The reset respawns at once.
        counting = true;
        cause();
        counting = false;
        if (back()) {
            out.cxx = cxx - a0;
            out.c = c - b0;
        } else {
            for (int i = 0; i < n && !(game->RespawnTimer() > 0 && game->RespawnTimer() < 0.1f);
                 ++i)
                Frames(1);
            game->Pause();
            if (game->UI()) game->UI()->ClearPopups();
            Frames(180);
            game->Resume();
        }
        for (int i = 0; i < 30 && !back(); ++i) {
            const long a = cxx, b = c;
            counting = true;
            Frames(1);
            counting = false;
            out.cxx = cxx - a;
            out.c = c - b;
        }
        out.respawned = back();
        return out;
    }

    TempDataDir data;
    std::unique_ptr<Loop> loop;
    GameManager* game = nullptr;
};

TEST_F(RespawnBudgetTest, ARespawnFrameAllocatesNothingOfOurs) {
    if (!TW_ALLOCATION_HOOKS) GTEST_SKIP() << "no allocation counting under the sanitizers";
    struct Case {
        const char* what;
        int map;  // -1: the menu demo
        std::function<void(GameManager&)> cause;
        int frames;  // until the respawn is due
    };
    const Case cases[] = {
        {"reset", 0, [](GameManager& gm) { gm.ResetPlayer(gm.Player); }, 2},
        {"crash", 0, [](GameManager& gm) { gm.Player->Crash("ОЙ!"); }, 100},
        {"net", 6,
         [](GameManager& gm) {
             gm.CurrentLevel->Checkpoint = Vec3(13.6f, 4, 0);
             gm.Player->Crash("ОЙ!");
         },
         200},
        {"demo", -1, [](GameManager& gm) { gm.RespawnDemo(); }, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Counted with[2];
        for (bool reuse : {false, true}) {
            game->ReuseAthlete = reuse;
            if (k.map >= 0)
                game->StartMap(k.map);
            else
                game->GoToMenu();
            Frames(60);
            ASSERT_NE(game->Player, nullptr);
            // The first respawn of a kind may still grow the world's lists to size.
            ASSERT_TRUE(CountRespawnFrame([&] { k.cause(*game); }, k.frames).respawned);
            Frames(30);
            with[reuse] = CountRespawnFrame([&] { k.cause(*game); }, k.frames);
            ASSERT_TRUE(with[reuse].respawned);
        }
        std::printf(
            "[ allocations ] respawn by %s: operator new %ld, C malloc %ld (a new athlete: %ld, "
            "%ld)\n",
            k.what, with[1].cxx, with[1].c, with[0].cxx, with[0].c);
        EXPECT_EQ(with[1].cxx, 0);
        // What is left is the broadphase's, and less than for a new athlete.
        EXPECT_LT(with[1].c, with[0].c);
    }
}

}  // namespace
}  // namespace tw
