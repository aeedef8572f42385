#include "game/run/RunCheck.h"

#include <algorithm>

#include "engine/Loop.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/core/AppVersion.h"
#include "game/core/GameInput.h"
#include "game/core/RunFile.h"
#include "game/net/RemoteConfig.h"
#include "game/progress/SaveData.h"

namespace tw {

namespace {

// Scratch mode for the store, ended however the replay leaves.
struct ScratchStore {
    ScratchStore() { Prefs::BeginScratch(); }
    ~ScratchStore() { Prefs::EndScratch(); }
};

}  // namespace

bool RunCheck::Replay(const RunRecord& run, RunRecord& rebuilt, GameManager::GhostMark& mark,
                      std::string* why) {
    if (GameManager::I) {
        if (why) *why = "a game is already running";
        return false;
    }
    {
        ScratchStore scratch;
        // The run's own gravity and slow-motion levels.
        SaveData::SetGravityIndex(run.GravityIndex);
        SaveData::SetSlowIndex(run.SlowIndex);
        GameInput::Reset();
        Loop loop;
        Object* root = loop.GetScene().Create("Tumblewick");
        GameManager* gm = root->Add<GameManager>();
        // The cached document applies as in play; nothing is fetched for a replay.
        if (auto* remote = root->Get<RemoteConfig>()) remote->SetEnabled(false);
        gm->PlayControls(&run);
        gm->StartMap(run.Track);
        // Through the finish and the wait for the results, as the run was recorded; never
        // longer than the run said it was, nor than any run may be.
        const uint32_t limit = std::min(run.Steps, RunRecord::MaxSteps);
        while (gm->State == GameState::Playing && gm->Recording().Steps < limit)
            loop.Frame(GameManager::BaseFixedDt);
        rebuilt = gm->Recording();
        if (gm->State == GameState::Playing) rebuilt.Score = gm->Score.Total();
        gm->PlayControls(nullptr);
        loop.GetScene().Destroy(root);
        loop.GetScene().FlushDestroyed();
    }
    GameInput::Reset();
    const bool same = rebuilt.Score == run.Score && rebuilt.FinishStep == run.FinishStep;
    if (run.Version != AppVersion)
        mark = GameManager::GhostMark::OtherVersion;
    else
        mark = same ? GameManager::GhostMark::Verified : GameManager::GhostMark::Unverified;
    if (rebuilt.PoseCount() == 0) {
        if (why) *why = "its controls give no run on its track";
        return false;
    }
    return true;
}

bool RunCheck::Open(std::string_view bytes, RunRecord& rebuilt, GameManager::GhostMark& mark,
                    std::string* why) {
    RunRecord run;
    std::string reason;
    if (!RunFile::Decode(bytes, run, &reason)) {
        if (why) *why = reason;
        return false;
    }
    return Replay(run, rebuilt, mark, why);
}

}  // namespace tw
