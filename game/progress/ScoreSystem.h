#pragma once
// Score of one run: points earned in the air stay pending until a clean landing banks them;
// every trick scored without banking raises the combo multiplier. Each change is announced
// through Changed, and messages for the player through Popup.
#include <string>

#include "engine/scene/Event.h"
#include "engine/scene/Math.h"
#include "game/core/TrickResult.h"

namespace tw {

class ScoreSystem {
public:
    static constexpr int MaxComboValue = 5;
    static constexpr int FinishBonus = 300;
    static constexpr int LandBonus = 50;

    // Message colours, shared with other messages and effects of the game.
    static constexpr Color Gold{1.0f, 0.85f, 0.25f, 1.0f};
    static constexpr Color Green{0.69f, 0.99f, 0.05f, 1.0f};
    static constexpr Color Red{1.0f, 0.35f, 0.3f, 1.0f};
    static constexpr Color Orange{1.0f, 0.6f, 0.2f, 1.0f};
    static constexpr Color Blue{0.45f, 0.82f, 1.0f, 1.0f};

    /// A message to show over the athlete.
    Event<const std::string&, Color> Popup;
    /// Any of the properties changed.
    Event<> Changed;

    int Total() const { return total; }
    int Pending() const { return pending; }
    int Combo() const { return combo; }
    int MaxCombo() const { return maxCombo; }
    /// The best trick's name, as it was shown; empty before any.
    const std::string& BestTrick() const { return bestTrick; }
    int BestTrickPoints() const { return bestTrickPoints; }

    /// Back to the start of a run.
    void Reset();
    /// Adds a judged trick, multiplied by the combo, to the pending points; raises the combo.
    /// A flight that is no trick is ignored.
    void AwardTrick(const TrickResult& t);
    /// One full giant swing on a bar; streak counts the consecutive ones from 1.
    void AwardSwing(int streak);
    /// A bounce in a bad body position: the combo drops, the pending points stay.
    void Sloppy(const std::string& why);
    /// A clean landing on a platform: pending points plus the landing bonus become safe.
    void Bank();
    /// Crash, net or reset: pending points are gone.
    void Lose(const std::string& reason);
    /// The finish bonus.
    void Finish();
    /// A message without any change of score.
    void Info(const std::string& text, Color c);

private:
    // Popup texts are built only when someone listens.
    bool Heard() const { return Popup.Count() > 0; }

    int total = 0;
    int pending = 0;
    int combo = 1;
    int maxCombo = 1;
    std::string bestTrick;
    int bestTrickPoints = 0;
};

}  // namespace tw
