#pragma once
// Input scripts: timed presses, holds and releases of the controls, fed through the on-screen
// buttons' path as a player's fingers would.
//
// One step a line: "T press C" (down for one frame; nothing while C is held), "T hold C",
// "T release C", with T the seconds of game time since the run started and C one of tuck,
// arch, straight, twist, grab, reset. "#" starts a comment; blank lines are skipped.
#include <array>
#include <string>
#include <vector>

#include "game/core/Ctl.h"
#include "game/core/InputState.h"

namespace tw {

struct ScriptStep {
    enum class Action { Press, Hold, Release };
    double Time = 0;
    Ctl Control = Ctl::Tuck;
    Action Act = Action::Press;
    /// 1-based line in the script text.
    int Line = 0;
};

struct ScriptParse {
    /// In time order (lines of equal time keep their order).
    std::vector<ScriptStep> Steps;
    /// "line N: ..." for the first bad line; empty when the script is fine.
    std::string Error;
};

ScriptParse ParseScript(const std::string& text);

/// Feeds a parsed script into GameInput::UiPress as game time passes.
class ScriptPlayer {
public:
    ScriptPlayer() = default;
    explicit ScriptPlayer(std::vector<ScriptStep> steps) : steps(std::move(steps)) {}

    /// Call once per frame, before the frame runs, with the run's game time so far: lifts the
    /// one-frame presses of the previous call, then applies every step that is due.
    void Feed(double runTime);
    /// Every step applied and every press lifted.
    bool Done() const { return next >= steps.size() && lift.empty(); }

private:
    std::vector<ScriptStep> steps;
    size_t next = 0;
    std::vector<Ctl> lift;  // pressed for one frame: up again at the next call
    std::array<bool, InputState::Count> held{};
};

}  // namespace tw
