#pragma once
// A run opened from a file is checked by playing its controls again, step by step, on its
// track in a world of its own: the real builders, the game manager and the athlete, headless,
// frames back to back. What that scores is what the ghost shows; the poses it passes through
// are the ghost's. The player's data is left alone (the store runs in scratch meanwhile).
#include <string>

#include "game/core/RunRecord.h"
#include "game/run/GameManager.h"

namespace tw {

class RunCheck {
public:
    /// Plays run's controls; rebuilt gets the poses, score marks, score and finish step they
    /// give, mark how that compares with what run claims. Only before any game exists (the
    /// world of its own needs the game's single instance); false with a reason otherwise.
    static bool Replay(const RunRecord& run, RunRecord& rebuilt, GameManager::GhostMark& mark,
                       std::string* why = nullptr);
    /// Reads a sent run (file bytes), checks it and rebuilds it: false with a reason for
    /// anything that is not a run of this game.
    static bool Open(std::string_view bytes, RunRecord& rebuilt, GameManager::GhostMark& mark,
                     std::string* why = nullptr);
};

}  // namespace tw
