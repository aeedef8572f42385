#pragma once
// Where the game is; each state has one screen. Paused and Replay freeze the simulation.

namespace tw {

enum class GameState : int {
    Menu = 0,
    MapSelect = 1,
    Playing = 2,
    Paused = 3,
    Results = 4,
    Replay = 5,
};

inline const char* GameStateName(GameState s) {
    static constexpr const char* Names[] = {"Menu",   "MapSelect", "Playing",
                                            "Paused", "Results",   "Replay"};
    const int i = static_cast<int>(s);
    return i >= 0 && i < 6 ? Names[i] : "?";
}

}  // namespace tw
