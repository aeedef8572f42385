#pragma once
// The outcome of a scripted run: watched frame by frame, written as one JSON object.
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

class GameManager;

/// How the sent run raced now was marked when its controls were played again: "verified",
/// "unverified", "other-version"; "none" when no sent run is raced.
const char* GhostMarkName(const GameManager& gm);

class ScriptReport {
public:
    ScriptReport();
    ~ScriptReport();
    ScriptReport(const ScriptReport&) = delete;
    ScriptReport& operator=(const ScriptReport&) = delete;

    /// After every frame: from the first call on hears the run's score popups, and notes when
    /// the finish came.
    void Watch(GameManager& gm);
    /// Keys map, state, surface, com_x, com_y, total, pending, combo, max_combo, best_trick,
    /// tricks (in the order scored), crashes (their reasons, in order), popups (the first line
    /// of each), finished, finish_time (run seconds, or null), game_state, stars (of the results
    /// shown, or null) and finish_stars (what the finish earns; 0 unless finished); then
    /// finish_step (the physics step of the finish, counted from the report's start, or null)
    /// and bodies (each athlete part's name, position and rotation w, x, y, z at the end, in
    /// build order), which tell two builds' physics apart to the bit; ghost: how a sent run
    /// raced was marked ("verified", "unverified", "other-version"), or "none".
    std::string Json(const GameManager& gm, int map) const;

    const std::vector<std::string>& Tricks() const { return tricks; }
    const std::vector<std::string>& Crashes() const { return crashes; }

private:
    std::vector<std::string> tricks;
    std::vector<std::string> crashes;
    std::vector<std::string> popups;
    double start = 0;
    double finishTime = -1;
    int64_t startStep = 0;
    int64_t finishStep = -1;
    GameManager* heard = nullptr;
    int popupToken = 0;
    // Every crash of a player's athlete is an event of its own: a respawned athlete is the
    // same object, and crashes again.
    int token = 0;
    int crashToken = 0;
    int finishToken = 0;
};

}  // namespace tw
