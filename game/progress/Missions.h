#pragma once
// The fixed missions, their progress and claims in the preferences store ("tw_m_<id>" =
// progress, "tw_mc_<id>" = 1 once claimed), and the gameplay hooks that count them. Hooks are
// called for the player's athlete only.
#include "engine/scene/Event.h"
#include "game/core/TrickResult.h"
#include "game/progress/Mission.h"

#include <string>
#include <vector>

namespace tw {

class Missions {
public:
    static const std::vector<Mission>& All();
    /// The mission with this id, or null.
    static const Mission* Find(const std::string& id);

    /// Raised once, when a mission reaches its target.
    static inline Event<const Mission&> Completed;

    static int Progress(const Mission& m);
    static bool Done(const Mission& m);
    static bool Claimed(const Mission& m);
    /// Marks a done, unclaimed mission as claimed and flushes; false otherwise.
    static bool Claim(const Mission& m);
    /// Sum of the rewards of claimed missions.
    static int ClaimedStars();
    /// Some mission is done and not yet claimed.
    static bool AnyClaimable();

    /// Raises the progress to `value` (capped at the target). Progress never goes down and is
    /// frozen once complete; completing flushes and raises Completed, smaller steps are only
    /// written.
    static void SetProgress(const Mission& m, int value);
    static void Add(const std::string& id, int amount);
    static void Hit(const std::string& id) { Add(id, 1); }

    /// After each scored trick of the player; one trick may complete several missions.
    static void OnTrick(const TrickResult& t);
    /// `combo` is the multiplier after the trick.
    static void OnCombo(int combo);
    /// `n` consecutive giant swings so far.
    static void OnSwingStreak(int n);
    /// A landing that banked pending points.
    static void OnCleanLanding();
    /// Results of a finished track, after its record was saved.
    static void OnFinish(int crashes, int score);
};

}  // namespace tw
