// Plays every track with random held controls, headless and deterministic, and fails (exit 1)
// on a non-finite position or a heap that keeps growing; a crash or a sanitizer report ends
// it on its own.
//
//   tumblewick_soak [--frames N] [--rounds R] [--seed S] [--grow-mib M] [--data-dir DIR]
//
// Each round plays tracks 0..10 for N frames each (a finished or left track starts again), then
// goes back to the menu. The live heap at the end of the first round is the baseline; a later
// round more than M MiB above it fails.
#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/Loop.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Paths.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "game/athlete/PlayerController.h"
#include "game/core/GameInput.h"
#include "game/core/MapInfo.h"
#include "game/net/RemoteConfig.h"
#include "game/run/Bootstrap.h"
#include "game/run/GameManager.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TW_ASAN 1
#endif
#if TW_ASAN
// From the sanitizer run-time (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace tw;

struct Settings {
    long frames = 3600;
    int rounds = 2;
    unsigned seed = 1;
    double growMiB = 16;
    std::string dataDir;
};

bool ParseArgs(int argc, char** argv, Settings& s) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return false;
        std::string v = argv[++i];
        char* end = nullptr;
        if (a == "--frames") {
            s.frames = std::strtol(v.c_str(), &end, 10);
            if (*end || s.frames < 1) return false;
        } else if (a == "--rounds") {
            s.rounds = static_cast<int>(std::strtol(v.c_str(), &end, 10));
            if (*end || s.rounds < 1) return false;
        } else if (a == "--seed") {
            s.seed = static_cast<unsigned>(std::strtoul(v.c_str(), &end, 10));
            if (*end) return false;
        } else if (a == "--grow-mib") {
            s.growMiB = std::strtod(v.c_str(), &end);
            if (*end || !(s.growMiB >= 0)) return false;
        } else if (a == "--data-dir") {
            s.dataDir = v;
        } else {
            return false;
        }
    }
    return true;
}

// Bytes the program holds on the heap right now.
size_t LiveHeap() {
#if TW_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The player's fingers: each control held or not, changed every so often.
class Fingers {
public:
    explicit Fingers(unsigned seed) : rng(seed) {}
    void Frame() {
        if (--untilChange > 0) return;
        untilChange = std::uniform_int_distribution<int>(6, 90)(rng);
        for (Ctl c : {Ctl::Tuck, Ctl::Arch, Ctl::Straight, Ctl::Twist, Ctl::Grab})
            GameInput::UiPress(c, std::bernoulli_distribution(0.3)(rng));
        // Now and then a reset, pressed for one change.
        GameInput::UiPress(Ctl::Reset, std::bernoulli_distribution(0.01)(rng));
    }
    void Lift() {
        for (Ctl c : {Ctl::Tuck, Ctl::Arch, Ctl::Straight, Ctl::Twist, Ctl::Grab, Ctl::Reset})
            GameInput::UiPress(c, false);
        untilChange = 0;
    }

private:
    std::mt19937 rng;
    int untilChange = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    if (!ParseArgs(argc, argv, s)) {
        std::fprintf(stderr,
                     "usage: tumblewick_soak [--frames N] [--rounds R] [--seed S] [--grow-mib M] "
                     "[--data-dir DIR]\n");
        return 2;
    }
    std::string dir = s.dataDir;
    if (dir.empty())
        dir = (std::filesystem::temp_directory_path() /
               ("tw-soak-" + std::to_string(static_cast<long>(::getpid()))))
                  .string();
    Paths::SetDataDir(dir);
    RemoteConfig::SetServerUrl("https://127.0.0.1:9");  // nothing leaves the machine
    RemoteConfig::LogStream = nullptr;

    Loop loop;
    GameManager* game = Bootstrap::Init();
    if (!game) {
        std::fprintf(stderr, "soak: no game manager\n");
        return 1;
    }
    Fingers fingers(s.seed);
    const float dt = GameManager::BaseFixedDt;
    size_t baseline = 0;
    long total = 0;
    int failures = 0;
    const int tracks = static_cast<int>(MapInfo::All().size());
    for (int round = 0; round < s.rounds; ++round) {
        for (int map = 0; map < tracks; ++map) {
            game->StartMap(map);
            int restarts = 0;
            float top = -1e30f, bottom = 1e30f;
            for (long f = 0; f < s.frames; ++f, ++total) {
                if (game->State != GameState::Playing || !game->Player) {
                    fingers.Lift();
                    game->StartMap(map);
                    ++restarts;
                }
                fingers.Frame();
                loop.Frame(dt);
                PlayerController* p = game->Player;
                if (!p) continue;
                for (RigidBody* b : p->Parts()) {
                    Vec3 at = b->Position();
                    if (!Finite(at) || !Finite(b->Velocity())) {
                        std::fprintf(stderr, "soak: track %d frame %ld: a body is not finite\n",
                                     map, f);
                        return 1;
                    }
                    top = std::max(top, at.y);
                    bottom = std::min(bottom, at.y);
                }
                if (game->Cam && !Finite(game->Cam->GetObject()->Position())) {
                    std::fprintf(stderr, "soak: track %d frame %ld: the camera is not finite\n",
                                 map, f);
                    return 1;
                }
            }
            fingers.Lift();
            std::printf(
                "soak: round %d track %2d: %ld frames, %d restarts, bodies between %.1f "
                "and %.1f m\n",
                round, map, s.frames, restarts, static_cast<double>(bottom),
                static_cast<double>(top));
        }
        game->GoToMenu();
        for (int f = 0; f < 10; ++f) loop.Frame(dt);  // deferred destroys
        size_t heap = LiveHeap();
        if (round == 0) baseline = heap;
        double grown = (static_cast<double>(heap) - static_cast<double>(baseline)) / (1 << 20);
        std::printf("soak: round %d done: live heap %.1f MiB (%+.1f MiB since round 0)\n", round,
                    static_cast<double>(heap) / (1 << 20), grown);
        if (grown > s.growMiB) {
            std::fprintf(stderr, "soak: the heap grew by %.1f MiB (more than %.1f)\n", grown,
                         s.growMiB);
            ++failures;
        }
        std::fflush(stdout);
    }
    loop.GetScene().Destroy(game->GetObject());
    loop.Frame(dt);
    if (s.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::printf("soak: %ld frames on %d tracks, %s\n", total, tracks, failures ? "FAILED" : "ok");
    return failures ? 1 : 0;
}
