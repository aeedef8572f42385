#pragma once
// The outcome of a scripted run: watched frame by frame, written as one JSON object.
#include <string>
#include <vector>

namespace tw {

class GameManager;

class ScriptReport {
public:
    ScriptReport();
    ~ScriptReport();
    ScriptReport(const ScriptReport&) = delete;
    ScriptReport& operator=(const ScriptReport&) = delete;

    /// Keys map, state, surface, com_x, com_y, total, pending, combo, max_combo, best_trick,
    /// tricks (in the order scored) and crashes (their reasons, in order).
    std::string Json(const GameManager& gm, int map) const;

    const std::vector<std::string>& Tricks() const { return tricks; }
    const std::vector<std::string>& Crashes() const { return crashes; }

private:
    std::vector<std::string> tricks;
    std::vector<std::string> crashes;
    // Every crash of a player's athlete is an event of its own: a respawned athlete is the
    // same object, and crashes again.
    int token = 0;
    int crashToken = 0;
};

}  // namespace tw
