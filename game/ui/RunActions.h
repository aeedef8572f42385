#pragma once
// What the interface may ask of the run it sits on: every button's action and the few
// values the screens show. The run flow implements it; the interface never sees the run's
// own classes.
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/UIVertex.h"
#include "game/core/Texts.h"

namespace tw {

class ScoreSystem;

class RunActions {
public:
    virtual ~RunActions() = default;

    virtual void GoToMenu() = 0;
    virtual void GoToMapSelect() = 0;
    virtual void StartMap(int index) = 0;
    virtual void Play() = 0;
    virtual void SkipTutorial() = 0;
    virtual void Restart() = 0;
    virtual void NextMap() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void StartReplay() = 0;
    virtual void StopReplay() = 0;
    virtual void LeaveRun() = 0;
    virtual void CycleSlow() = 0;
    virtual void CycleGravity() = 0;
    virtual void ApplySkin() = 0;
    virtual void ApplyShadows() = 0;
    /// Shows the game in lang from now on, every screen at once, and keeps the choice.
    virtual void SetLanguage(Lang) {}

    virtual std::string SlowLabel() const = 0;
    virtual std::string GravityLabel() const = 0;
    virtual bool CanReplay() const = 0;
    virtual const ScoreSystem& RunScore() const = 0;
    /// What the HUD should not hide while a track is played, in screen pixels (origin
    /// bottom-left): the athlete and the finish's landing deck, where the camera shows them.
    /// Written over out (called every frame: it reuses the vector's room).
    virtual void KeepClear(std::vector<UIRect>& out) const { out.clear(); }

    // The replay's controls; all inert when the run has no replay.
    virtual bool HasReplay() const { return false; }
    virtual std::string ReplayAngleName() const { return {}; }
    virtual float ReplaySpeed() const { return 1.0f; }
    virtual float ReplayProgress() const { return 0.0f; }
    virtual void NextReplayAngle() {}
    virtual void NextReplaySpeed() {}
    virtual void SaveReplayGif() {}

    // The ghost: how far ahead (positive) or behind the player is of its banked score now,
    // none without a ghost; the results' line about it; sending the finished run.
    virtual std::optional<int> GhostLead() const { return std::nullopt; }
    virtual std::string GhostResult() const { return {}; }
    virtual void ShareRunNow() {}
};

}  // namespace tw
