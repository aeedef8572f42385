#include "game/progress/SaveData.h"

#include "engine/platform/Prefs.h"
#include "game/progress/Missions.h"
#include "tests/support/TempDataDir.h"

#include <climits>
#include <filesystem>
#include <functional>

namespace tw {
namespace {

using SaveDataTest = DataDirTest;

// Stores a raw value as a damaged or hand-edited store could hold it, on disk.
void Store(const std::string& key, int value) {
    Prefs::SetInt(key, value);
    ASSERT_TRUE(Prefs::Flush());
    Prefs::Reload();
}

TEST_F(SaveDataTest, FreshInstall) {
    EXPECT_EQ(SaveData::Unlocked(), 1);
    EXPECT_TRUE(SaveData::Sound());
    EXPECT_TRUE(SaveData::Vibration());
    EXPECT_TRUE(SaveData::Shadows());
    EXPECT_TRUE(SaveData::PostEffects());
    EXPECT_FALSE(SaveData::TutorialDone());
    EXPECT_EQ(SaveData::BrightnessIndex(), 1);
    EXPECT_FLOAT_EQ(SaveData::Brightness(), 0.85f);
    EXPECT_EQ(SaveData::GravityIndex(), 0);
    EXPECT_EQ(SaveData::SlowIndex(), 0);
    for (int map = 0; map <= 10; ++map) {
        EXPECT_EQ(SaveData::Best(map), 0);
        EXPECT_EQ(SaveData::Stars(map), 0);
    }
    EXPECT_EQ(SaveData::FreeBest(), 0);
    EXPECT_EQ(SaveData::MapStars(), 0);
    EXPECT_EQ(SaveData::MapsCompleted(), 0);
    EXPECT_EQ(SaveData::TotalStars(), 0);
    for (int s = 0; s < 7; ++s) EXPECT_EQ(SaveData::GetSkin(static_cast<SkinSlot>(s)), 0);
    // Reading creates nothing on disk.
    EXPECT_FALSE(std::filesystem::exists(data.File(Prefs::FileName)));
}

TEST_F(SaveDataTest, IndicesAreClampedOnReadButStoredAsIs) {
    const struct {
        const char* key;
        int stored;
        std::function<int()> read;
        int expected;
    } cases[] = {
        {"tw_grav", 17, SaveData::GravityIndex, 5},
        {"tw_grav", -3, SaveData::GravityIndex, 0},
        {"tw_grav", 4, SaveData::GravityIndex, 4},
        {"tw_slow", 4, SaveData::SlowIndex, 3},
        {"tw_slow", -1, SaveData::SlowIndex, 0},
        {"tw_bright", 3, SaveData::BrightnessIndex, 2},
        {"tw_bright", INT_MIN, SaveData::BrightnessIndex, 0},
        {"tw_unlocked", 0, SaveData::Unlocked, 1},
        {"tw_unlocked", -7, SaveData::Unlocked, 1},
        {"tw_unlocked", 12, SaveData::Unlocked, 9},
        {"tw_unlocked", 5, SaveData::Unlocked, 5},
    };
    for (const auto& c : cases) {
        Store(c.key, c.stored);
        EXPECT_EQ(c.read(), c.expected) << c.key << " = " << c.stored;
        EXPECT_EQ(Prefs::GetInt(c.key), c.stored) << c.key;
    }
    Store("tw_bright", 99);
    EXPECT_FLOAT_EQ(SaveData::Brightness(), 1.0f);
}

TEST_F(SaveDataTest, BooleansAreTrueOnlyForExactlyOne) {
    const std::pair<const char*, std::function<bool()>> flags[] = {
        {"tw_sound", SaveData::Sound},           {"tw_vibro", SaveData::Vibration},
        {"tw_shadows", SaveData::Shadows},       {"tw_postfx", SaveData::PostEffects},
        {"tw_tutorial", SaveData::TutorialDone},
    };
    for (const auto& [key, read] : flags) {
        for (int stored : {1, 0, 2, -1, INT_MAX}) {
            Store(key, stored);
            EXPECT_EQ(read(), stored == 1) << key << " = " << stored;
        }
    }
}

TEST_F(SaveDataTest, SettersReachTheFileExceptUnlocked) {
    SaveData::SetSound(false);
    SaveData::SetVibration(false);
    SaveData::SetShadows(false);
    SaveData::SetPostEffects(false);
    SaveData::SetTutorialDone(true);
    SaveData::SetBrightnessIndex(2);
    SaveData::SetGravityIndex(3);
    SaveData::SetSlowIndex(2);
    SaveData::SetFreeBest(4321);
    SaveData::SetSkin(SkinSlot::Trail, 5);
    SaveData::SetUnlocked(4);
    EXPECT_EQ(SaveData::Unlocked(), 4);

    Prefs::Reload();  // as after a restart
    EXPECT_FALSE(SaveData::Sound());
    EXPECT_FALSE(SaveData::Vibration());
    EXPECT_FALSE(SaveData::Shadows());
    EXPECT_FALSE(SaveData::PostEffects());
    EXPECT_TRUE(SaveData::TutorialDone());
    EXPECT_EQ(SaveData::BrightnessIndex(), 2);
    EXPECT_EQ(SaveData::GravityIndex(), 3);
    EXPECT_EQ(SaveData::SlowIndex(), 2);
    EXPECT_EQ(SaveData::FreeBest(), 4321);
    EXPECT_EQ(SaveData::GetSkin(SkinSlot::Trail), 5);
    EXPECT_EQ(SaveData::GetSkin(SkinSlot::Face), 0);  // slots have keys of their own
    EXPECT_EQ(SaveData::Unlocked(), 1);               // written, never flushed
}

TEST_F(SaveDataTest, RecordOpensTheNextTrack) {
    SaveData::SetUnlocked(2);
    EXPECT_TRUE(SaveData::Record(3, 1500, 2));
    Prefs::Reload();
    EXPECT_EQ(SaveData::Unlocked(), 5);
    EXPECT_EQ(SaveData::Best(3), 1500);
    EXPECT_EQ(SaveData::Stars(3), 2);

    EXPECT_TRUE(SaveData::Record(0, 800, 1));
    Prefs::Reload();
    EXPECT_EQ(SaveData::Unlocked(), 5);  // never lowered

    EXPECT_TRUE(SaveData::Record(8, 900, 3));
    Prefs::Reload();
    EXPECT_EQ(SaveData::Unlocked(), 9);
    EXPECT_EQ(SaveData::MapStars(), 6);
    EXPECT_EQ(SaveData::MapsCompleted(), 3);
}

TEST_F(SaveDataTest, RecordOfTutorialAndFreeModeUnlocksNothing) {
    EXPECT_TRUE(SaveData::Record(10, 700, 3));
    EXPECT_TRUE(SaveData::Record(9, 300, 1));
    Prefs::Reload();
    EXPECT_EQ(SaveData::Unlocked(), 1);
    EXPECT_EQ(SaveData::Best(10), 700);
    EXPECT_EQ(SaveData::Stars(10), 3);
    EXPECT_EQ(SaveData::MapStars(), 0);  // campaign tracks only
    EXPECT_EQ(SaveData::MapsCompleted(), 0);
}

TEST_F(SaveDataTest, RecordKeepsBestAndStarsIndependently) {
    EXPECT_TRUE(SaveData::Record(2, 1000, 1));
    // More stars for a lower score (thresholds changed remotely): stars rise, best stays.
    EXPECT_FALSE(SaveData::Record(2, 800, 3));
    Prefs::Reload();
    EXPECT_EQ(SaveData::Best(2), 1000);
    EXPECT_EQ(SaveData::Stars(2), 3);
    // Equal score is no new best; fewer stars never lower the record.
    EXPECT_FALSE(SaveData::Record(2, 1000, 0));
    EXPECT_TRUE(SaveData::Record(2, 1001, 1));
    Prefs::Reload();
    EXPECT_EQ(SaveData::Best(2), 1001);
    EXPECT_EQ(SaveData::Stars(2), 3);
}

TEST_F(SaveDataTest, TotalStarsAddsClaimedMissionRewards) {
    SaveData::Record(0, 100, 3);
    SaveData::Record(4, 100, 2);
    SaveData::Record(10, 100, 3);  // tutorial: not counted
    const Mission& all9 = *Missions::Find("all9");
    Missions::SetProgress(all9, all9.Target);
    EXPECT_EQ(SaveData::TotalStars(), 5);
    ASSERT_TRUE(Missions::Claim(all9));
    EXPECT_EQ(SaveData::TotalStars(), 5 + all9.Reward);
    Prefs::Reload();
    EXPECT_EQ(SaveData::TotalStars(), 5 + all9.Reward);
}

TEST_F(SaveDataTest, AbsurdStoredStarsDoNotOverflowTheTotals) {
    Store("tw_stars_0", INT_MAX);
    Store("tw_stars_1", INT_MAX);
    Store("tw_stars_2", INT_MIN);
    Store("tw_stars_3", INT_MIN);
    Store("tw_stars_4", INT_MIN);
    EXPECT_EQ(SaveData::MapStars(), INT_MIN);
    EXPECT_EQ(SaveData::MapsCompleted(), 2);
    Store("tw_stars_2", 0);
    Store("tw_stars_3", 0);
    Store("tw_stars_4", 0);
    EXPECT_EQ(SaveData::MapStars(), INT_MAX);
    EXPECT_EQ(SaveData::TotalStars(), INT_MAX);
}

}  // namespace
}  // namespace tw
