#pragma once
// The player's settings, unlocks, records and skin choices, read and written straight through
// the preferences store (nothing cached here: the store is the one source of truth).
// Booleans are stored as 1/0 and read true only for exactly 1; indices are clamped on read
// so a damaged or hand-edited store can never index outside a table.
#include "game/core/Texts.h"
#include "game/progress/SkinSlot.h"

#include <array>
#include <string>
#include <vector>

namespace tw {

class SaveData {
public:
    /// Campaign tracks 0..8; 9 is free mode, 10 the tutorial.
    static constexpr int CampaignMaps = 9;
    static constexpr int GravityLevelCount = 6;
    static constexpr int SlowLevelCount = 4;
    static constexpr std::array<float, 3> BrightnessLevels = {0.7f, 0.85f, 1.0f};
    /// Drawing quality the player chose: automatic (the default), always high, always low.
    enum QualityChoice { QualityAuto = 0, QualityHigh = 1, QualityLow = 2 };
    static constexpr int QualityChoiceCount = 3;

    /// Number of campaign tracks open for play (tracks 0..Unlocked-1), 1..9.
    static int Unlocked();
    /// Writes only; Record flushes after it.
    static void SetUnlocked(int v);

    static bool Sound();
    static void SetSound(bool on);
    /// The ghost of the track's best run is raced (on by default).
    static bool Ghost();
    static void SetGhost(bool on);
    static bool Vibration();
    static void SetVibration(bool on);
    static bool Shadows();
    static void SetShadows(bool on);
    static bool PostEffects();
    static void SetPostEffects(bool on);
    static bool TutorialDone();
    static void SetTutorialDone(bool done);

    static int BrightnessIndex();
    static void SetBrightnessIndex(int i);
    /// Exposure factor of the post-processing.
    static float Brightness() { return BrightnessLevels[BrightnessIndex()]; }
    static int QualityIndex();
    static void SetQualityIndex(int i);
    /// The language the game is shown in; Russian unless chosen.
    static Lang Language();
    static void SetLanguage(Lang lang);
    /// At the first start only (no language saved yet): keeps the language the user's
    /// preferred languages ask for (Texts::FromPreferred). Later starts keep the saved one.
    static void ChooseFirstLanguage(const std::vector<std::string>& preferred);
    static int GravityIndex();
    static void SetGravityIndex(int i);
    static int SlowIndex();
    static void SetSlowIndex(int i);

    static int Best(int map);
    static int Stars(int map);
    static int FreeBest();
    static void SetFreeBest(int score);

    /// Saves a finished run: raises the best and the stars independently, opens the next
    /// campaign track, flushes. True when the score is a new best.
    static bool Record(int map, int score, int stars);

    /// Star sum over the campaign tracks.
    static int MapStars();
    /// Campaign tracks with at least one star.
    static int MapsCompleted();
    /// Map stars plus the rewards of claimed missions: what unlocks skins.
    static int TotalStars();

    static int GetSkin(SkinSlot slot);
    static void SetSkin(SkinSlot slot, int index);
};

}  // namespace tw
