#pragma once
// The outcome of a scripted run: watched frame by frame, written as one JSON object.
#include <string>
#include <vector>

#include "engine/scene/Ref.h"

namespace tw {

class GameManager;
class PlayerController;

class ScriptReport {
public:
    ScriptReport();
    ~ScriptReport();
    ScriptReport(const ScriptReport&) = delete;
    ScriptReport& operator=(const ScriptReport&) = delete;

    /// After every frame: notes the crash of the current athlete (once per athlete), and from
    /// the first call on hears the run's score popups.
    void Watch(GameManager& gm);
    /// Keys map, state, surface, com_x, com_y, total, pending, combo, max_combo, best_trick,
    /// tricks (in the order scored), crashes (their reasons, in order), popups (the first line
    /// of each), finished, finish_time (run seconds, or null) and stars (0 unless finished).
    std::string Json(const GameManager& gm, int map) const;

    const std::vector<std::string>& Tricks() const { return tricks; }
    const std::vector<std::string>& Crashes() const { return crashes; }

private:
    std::vector<std::string> tricks;
    std::vector<std::string> crashes;
    std::vector<std::string> popups;
    double start = 0;
    double finishTime = -1;
    GameManager* heard = nullptr;
    int popupToken = 0;
    // The athlete whose crash is already noted. Weak: a later athlete may be built where a
    // destroyed one lived, and must not pass for it.
    Ref<const PlayerController> counted;
    int token = 0;
};

}  // namespace tw
