/*
 * Gathers what happens in a run from two sources, event callbacks and a per-frame poll, and turns
 * it into JSON on request. The constructor subscribes to the athlete events and fixes the zero
 * point for times and steps; Watch adds the score popups and the finish time. Json joins those
 * stored results with the game's state at the moment it is called. The callbacks hold this
 * object's address, so the destructor has to unsubscribe them.
 */
#include "app/ScriptReport.h"

#include <nlohmann/json.hpp>

#include "engine/physics/RigidBody.h"
#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "game/athlete/PlayerController.h"
#include "game/core/MapInfo.h"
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

const char* GhostMarkName(const GameManager& gm) {
    switch (gm.GhostKind()) {
        case GameManager::GhostMark::Verified:
            return "verified";
        case GameManager::GhostMark::Unverified:
            return "unverified";
        case GameManager::GhostMark::OtherVersion:
            return "other-version";
        case GameManager::GhostMark::Own:
            // Own leaves the switch and shares "none" with the case of no sent run.
            break;
    }
    return "none";
}

ScriptReport::ScriptReport() : start(Time::GameTime), startStep(Time::FixedSteps) {
    token =
        PlayerController::TrickDone.Add([this](const TrickResult& t) { tricks.push_back(t.Name); });
    crashToken = PlayerController::Crashed.Add([this](PlayerController* p) {
        if (p && !p->IsDemo) crashes.push_back(p->CrashReason());
    });
    // The finish comes inside a physics step; the frame that shows it may hold several.
    finishToken = PlayerController::Finished.Add([this](PlayerController* p) {
        // Negative means not set yet, so only the first finish counts: a start at step 100 and a
        // finish at step 340 give 240.
        if (p && !p->IsDemo && finishStep < 0) finishStep = Time::FixedSteps - startStep;
    });
}

ScriptReport::~ScriptReport() {
    PlayerController::TrickDone.Remove(token);
    PlayerController::Crashed.Remove(crashToken);
    PlayerController::Finished.Remove(finishToken);
    // The popup subscription lives in the manager's own Score, so it is removed only while that
    // manager is still the current one; the pointer is compared before it is followed.
    if (heard && GameManager::I == heard) heard->Score.Popup.Remove(popupToken);
}

void ScriptReport::Watch(GameManager& gm) {
    // Subscribes once, to the first manager passed in; popups raised before that call are not
    // recorded.
    if (!heard) {
        heard = &gm;
        popupToken = gm.Score.Popup.Add([this](const std::string& text, Color) {
            // Without a newline, find returns npos and substr keeps the whole text.
            popups.push_back(text.substr(0, text.find('\n')));
        });
    }
    if (finishTime < 0 && gm.Finished()) finishTime = Time::GameTime - start;
}

std::string ScriptReport::Json(const GameManager& gm, int map) const {
    using nlohmann::json;
    json j;
    j["map"] = map;
    const PlayerController* p = gm.Player;
    j["state"] = p ? json(PlayerStateName(p->State())) : json(nullptr);
    const Surface* s = p ? p->StandingOn() : nullptr;
    j["surface"] = s ? json(SurfaceName(s->Kind)) : json(nullptr);
    // With no player the centre of mass reads 0, 0; a null state tells this from an athlete at the
    // origin.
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
    j["stars"] = gm.LastStars() >= 0 ? json(gm.LastStars()) : json(nullptr);
    j["popups"] = popups;
    j["finished"] = gm.Finished();
    j["finish_time"] = finishTime >= 0 ? json(finishTime) : json(nullptr);
    // What the finish earns, before the results show it.
    const bool campaign = map >= 0 && map < static_cast<int>(MapInfo::All().size());
    // The range check comes first, so a map number outside the list gives 0 and never indexes it.
    j["finish_stars"] = gm.Finished() && campaign
                            ? MapInfo::All()[static_cast<size_t>(map)].StarsFor(gm.Score.Total())
                            : 0;
    j["finish_step"] = finishStep >= 0 ? json(finishStep) : json(nullptr);
    // An explicit array keeps the key as [] rather than null when there is no player.
    json bodies = json::array();
    if (p) {
        for (const RigidBody* rb : p->Parts()) {
            const Vec3 at = rb->Position();
            const Quat q = rb->Rotation();
            bodies.push_back({{"name", rb->GetObject()->name},
                              {"p", {at.x, at.y, at.z}},
                              {"q", {q.w, q.x, q.y, q.z}}});
        }
    }
    j["bodies"] = bodies;
    // How a sent run raced here (--ghost, --ghost-link) checked when its controls were played
    // again; none when no sent run is raced.
    j["ghost"] = GhostMarkName(gm);
    // Keys come out sorted by name, not in the order assigned above; dump throws if a string is
    // not valid UTF-8.
    return j.dump();
}

}  // namespace tw
