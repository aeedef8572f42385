/*
 * Gathers trick names and crash reasons from PlayerController's events for as long as the object
 * lives, then joins them with the game's state at the moment Json is called. The lists hold what
 * was raised since construction, while score, position and surface are a snapshot.
 */
#include "app/ScriptReport.h"

#include <nlohmann/json.hpp>

#include "game/athlete/PlayerController.h"
#include "game/run/GameManager.h"
#include "game/world/Surface.h"

namespace tw {

namespace {
const char* SurfaceName(SurfaceKind k) {
    switch (k) {
        case SurfaceKind::Ground:
            return "Ground";
        case SurfaceKind::Platform:
            return "Platform";
        case SurfaceKind::Trampoline:
            return "Trampoline";
        case SurfaceKind::Finish:
            return "Finish";
        case SurfaceKind::Water:
            return "Water";
    }
    return "Unknown";
}
}  // namespace

ScriptReport::ScriptReport() {
    token =
        PlayerController::TrickDone.Add([this](const TrickResult& t) { tricks.push_back(t.Name); });
    crashToken = PlayerController::Crashed.Add([this](PlayerController* p) {
        // Crashes of a demo athlete stay out of the report.
        if (p && !p->IsDemo) crashes.push_back(p->CrashReason());
    });
}

ScriptReport::~ScriptReport() {
    // The handlers hold a raw this, so they must be gone before the lists are destroyed.
    PlayerController::TrickDone.Remove(token);
    PlayerController::Crashed.Remove(crashToken);
}

std::string ScriptReport::Json(const GameManager& gm, int map) const {
    using nlohmann::json;
    json j;
    j["map"] = map;
    const PlayerController* p = gm.Player;
    j["state"] = p ? json(PlayerStateName(p->State())) : json(nullptr);
    const Surface* s = p ? p->StandingOn() : nullptr;
    j["surface"] = s ? json(SurfaceName(s->Kind)) : json(nullptr);
    // Without an athlete the position is written as 0, 0, while state and surface are null.
    Vec3 com = p ? p->Com() : Vec3(0.0f);
    j["com_x"] = com.x;
    j["com_y"] = com.y;
    j["total"] = gm.Score.Total();
    j["pending"] = gm.Score.Pending();
    j["combo"] = gm.Score.Combo();
    j["max_combo"] = gm.Score.MaxCombo();
    j["best_trick"] = gm.Score.BestTrick();
    j["tricks"] = tricks;
    j["crashes"] = crashes;
    j["game_state"] = GameStateName(gm.State);
    // A negative count is written as null, so 0 still means zero stars.
    j["stars"] = gm.LastStars() >= 0 ? json(gm.LastStars()) : json(nullptr);
    return j.dump();
}

}  // namespace tw
