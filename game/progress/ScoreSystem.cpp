/*
 * Keeps the score of one run in two parts, pending and total. Tricks and swings add to pending;
 * Bank moves it to the total, Lose discards it, and both put the combo back to 1. Popups go out
 * before Changed, and their texts are built from the values before the reset.
 */
#include "game/progress/ScoreSystem.h"

#include <algorithm>

#include "game/core/Texts.h"

namespace tw {

void ScoreSystem::Reset() {
    total = 0;
    pending = 0;
    combo = 1;
    maxCombo = 1;
    bestTrick.clear();
    bestTrickPoints = 0;
    Changed();
}

void ScoreSystem::AwardTrick(const TrickResult& t) {
    if (!t.IsTrick()) return;
    // The trick is paid with the combo before its own raise: three tricks of 100 base points from
    // a fresh combo earn 100, 200 and 300.
    int used = combo;
    int points = used * t.BasePoints;
    pending += points;
    // Strictly greater: of two equal tricks the earlier one stays the best.
    if (points > bestTrickPoints) {
        bestTrickPoints = points;
        bestTrick = t.Name;
    }
    if (Heard()) {
        std::string text = t.Name + "\n+" + std::to_string(points);
        if (used >= 2) text += "  (x" + std::to_string(used) + ")";
        Popup(text, Gold);
    }
    combo = std::min(combo + 1, MaxComboValue);
    maxCombo = std::max(maxCombo, combo);
    Changed();
}

void ScoreSystem::AwardSwing(int streak) {
    // A swing uses the combo without raising it: 450 points at combo 3.
    int points = combo * 150;
    pending += points;
    if (Heard()) {
        std::string name = Texts::Get(Tx::GiantSwing);
        if (streak >= 2) name += " x" + std::to_string(streak);
        Popup(name + "!\n+" + std::to_string(points), Blue);
    }
    Changed();
}

void ScoreSystem::Sloppy(const std::string& why) {
    if (Heard()) Popup(combo > 1 ? why + "\n" + Texts::Get(Tx::ComboLost) : why, Orange);
    combo = 1;
    Changed();
}

void ScoreSystem::Bank() {
    // With nothing pending a landing gives no bonus and the combo survives.
    if (pending <= 0) return;
    int amount = pending + LandBonus;
    total += amount;
    if (Heard()) Popup(Texts::Format(Tx::Clean, {std::to_string(amount)}), Green);
    pending = 0;
    combo = 1;
    Changed();
}

void ScoreSystem::Lose(const std::string& reason) {
    if (Heard()) Popup(pending > 0 ? reason + "\n-" + std::to_string(pending) : reason, Red);
    pending = 0;
    combo = 1;
    Changed();
}

void ScoreSystem::Finish() {
    total += FinishBonus;
    if (Heard()) Popup(Texts::Format(Tx::Finish, {std::to_string(FinishBonus)}), Green);
    Changed();
}

void ScoreSystem::Info(const std::string& text, Color c) {
    if (Heard()) Popup(text, c);
}

}  // namespace tw
