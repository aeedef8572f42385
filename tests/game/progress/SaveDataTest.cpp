/*
 * Checks the player's save: defaults, reading of out-of-range values, what each setter puts on
 * disk, the rules for records and stars, and recovery from a damaged file. SaveData and Missions
 * keep their values in Prefs, and Prefs::Reload stands for a restart by dropping whatever was not
 * flushed. The second half builds a save with a previous generation beside it, damages the newest
 * text, and compares every entry with what should survive. Its checks depend on the order of
 * writes in SetUp, which decides what the previous generation holds.
 */
#include "game/progress/SaveData.h"

#include "engine/platform/Prefs.h"
#include "game/progress/Missions.h"
#include "tests/support/TempDataDir.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <utility>

#include "engine/platform/File.h"

namespace tw {
namespace {

using SaveDataTest = DataDirTest;

// Stores a raw value as a damaged or hand-edited store could hold it, on disk.
void Store(const std::string& key, int value) {
    Prefs::SetInt(key, value);
    // The flush must come before the reload, which would otherwise discard the new value. A failed
    // assertion here leaves only Store, not the test that called it.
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
    EXPECT_EQ(SaveData::QualityIndex(), SaveData::QualityAuto);
    // Covers the campaign tracks 0 to 8, free mode at 9 and the tutorial at 10.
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
    // Each range is probed past its ends, and some inside: gravity reads as 0 to 5, slow motion as
    // 0 to 3, brightness as 0 to 2, unlocked tracks as 1 to 9. A stored 17 for gravity therefore
    // reads as 5.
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
        {"tw_quality", 3, SaveData::QualityIndex, SaveData::QualityLow},
        {"tw_quality", -1, SaveData::QualityIndex, SaveData::QualityAuto},
        {"tw_quality", 1, SaveData::QualityIndex, SaveData::QualityHigh},
        {"tw_unlocked", 0, SaveData::Unlocked, 1},
        {"tw_unlocked", -7, SaveData::Unlocked, 1},
        {"tw_unlocked", 12, SaveData::Unlocked, 9},
        {"tw_unlocked", 5, SaveData::Unlocked, 5},
    };
    for (const auto& c : cases) {
        Store(c.key, c.stored);
        EXPECT_EQ(c.read(), c.expected) << c.key << " = " << c.stored;
        // Reading must not write the clamped value back, so the raw number is still in the store.
        EXPECT_EQ(Prefs::GetInt(c.key), c.stored) << c.key;
    }
    // Index 99 is clamped to 2, whose brightness is 1.0; the value lookup must go through the
    // clamped index.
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
        // Values other than 0 and 1 read as false even for flags that default to true: a stored 2
        // turns sound off, although a missing key leaves it on.
        for (int stored : {1, 0, 2, -1, INT_MAX}) {
            Store(key, stored);
            EXPECT_EQ(read(), stored == 1) << key << " = " << stored;
        }
    }
}

TEST_F(SaveDataTest, SettersReachTheFileExceptUnlocked) {
    // Each value differs from its default in FreshInstall, so a setter that failed to save would
    // show after the reload.
    SaveData::SetSound(false);
    SaveData::SetVibration(false);
    SaveData::SetShadows(false);
    SaveData::SetPostEffects(false);
    SaveData::SetTutorialDone(true);
    SaveData::SetBrightnessIndex(2);
    SaveData::SetGravityIndex(3);
    SaveData::SetSlowIndex(2);
    SaveData::SetQualityIndex(SaveData::QualityLow);
    SaveData::SetFreeBest(4321);
    SaveData::SetSkin(SkinSlot::Trail, 5);
    // This has to be the last write. SetUnlocked does not flush, and a flushing setter after it
    // would carry the 4 to disk as well.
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
    EXPECT_EQ(SaveData::QualityIndex(), SaveData::QualityLow);
    EXPECT_EQ(SaveData::FreeBest(), 4321);
    EXPECT_EQ(SaveData::GetSkin(SkinSlot::Trail), 5);
    EXPECT_EQ(SaveData::GetSkin(SkinSlot::Face), 0);  // slots have keys of their own
    EXPECT_EQ(SaveData::Unlocked(), 1);               // written, never flushed
}

TEST_F(SaveDataTest, RecordOpensTheNextTrack) {
    // Finishing track n raises the unlocked count to n + 2, so track 3 lifts it from 2 to 5.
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
    // Track 8 would give 10, but there are nine campaign tracks, so the count reads 9. Stars are 2
    // + 1 + 3 = 6 over three completed tracks.
    EXPECT_EQ(SaveData::Unlocked(), 9);
    EXPECT_EQ(SaveData::MapStars(), 6);
    EXPECT_EQ(SaveData::MapsCompleted(), 3);
}

TEST_F(SaveDataTest, RecordOfTutorialAndFreeModeUnlocksNothing) {
    // Both calls return true because they set a new best score, yet the unlocked count stays at 1.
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
    // The reload shows that the extra stars were saved even though Record returned false, which
    // speaks only for the score.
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
    // Tracks give 3 + 2 = 5. The finished mission adds nothing until its reward is claimed.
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
    // The exact sum is 2 * (2^31 - 1) - 3 * 2^31 = -2^31 - 2, two below INT_MIN, so the total must
    // stop at the limit instead of wrapping.
    EXPECT_EQ(SaveData::MapStars(), INT_MIN);
    // Only the two tracks with positive stars count as completed; negative values do not.
    EXPECT_EQ(SaveData::MapsCompleted(), 2);
    Store("tw_stars_2", 0);
    Store("tw_stars_3", 0);
    Store("tw_stars_4", 0);
    // Now the two INT_MAX values remain, and their sum of 2^32 - 2 stops at INT_MAX.
    EXPECT_EQ(SaveData::MapStars(), INT_MAX);
    EXPECT_EQ(SaveData::TotalStars(), INT_MAX);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, int32_t>;

// A player's save as the game writes it, two generations of it, and what damage to the newest
// may cost: never more than the entries whose bytes were hit, and those come back from the
// generation before when it has them.
class SaveDamage : public DataDirTest {
protected:
    // Plays through a save in several steps, then reads both generations back as the expected
    // values for Check. The writes go through the same calls the game uses, so the files have
    // their real layout.
    void SetUp() override {
        // Damaged loads are the point of these tests, so the log is silenced until TearDown.
        Prefs::LogStream = nullptr;
        // The first sessions: settings, a few tracks, a skin, a claimed mission.
        SaveData::SetSound(false);
        SaveData::SetBrightnessIndex(2);
        SaveData::Record(0, 1800, 3);
        SaveData::Record(1, 900, 1);
        SaveData::SetSkin(SkinSlot::Hat, 3);
        const Mission& first = Missions::All().front();
        Missions::SetProgress(first, first.Target);
        Missions::Claim(first);
        // Later: more records, better scores, more of everything.
        for (int map = 0; map < 6; ++map) SaveData::Record(map, 2500 + map * 100, 2 + map % 2);
        SaveData::SetFreeBest(12345);
        SaveData::SetSkin(SkinSlot::Outfit, 5);
        SaveData::SetTutorialDone(true);
        SaveData::SetGravityIndex(3);
        Missions::SetProgress(Missions::All()[1], 2);
        // The last results: a new track and its unlock, which the generation before lacks.
        SaveData::Record(6, 3100, 3);
        currentText = Text(Prefs::FilePath());
        ASSERT_TRUE(Prefs::Parse(currentText, current));
        previousText = Text(Prefs::FilePath() + Prefs::PreviousSuffix);
        ASSERT_TRUE(Prefs::Parse(previousText, previous));
        // These assertions guarantee that Check meets both kinds of lost entry: tw_best_6 has no
        // older value, while tw_unlocked goes from 7 to 8 with the last record and so has a
        // different one.
        ASSERT_FALSE(previous.contains("tw_best_6"));
        ASSERT_NE(previous.at("tw_unlocked"), current.at("tw_unlocked"));
        ASSERT_GT(current.size(), 20u);
    }
    void TearDown() override { Prefs::LogStream = &std::cerr; }

    static std::string Text(const std::string& path) {
        std::string s;
        ReadFile(path, s);
        return s;
    }
    // Where each entry's bytes lie in the current file: from its key to the end of its check.
    std::map<std::string, std::pair<size_t, size_t>> Spans() const {
        // Pairs entries with lines by position, not by searching for keys. This relies on one
        // header line followed by one line per entry in the map's key order; a change in the file
        // layout must be matched here.
        std::map<std::string, std::pair<size_t, size_t>> spans;
        size_t at = currentText.find('\n') + 1;
        for (const auto& [key, value] : current) {
            size_t nl = currentText.find('\n', at);
            spans[key] = {at, nl};
            // The span ends at the newline without including it, so the next entry starts one byte
            // later.
            at = nl + 1;
        }
        return spans;
    }
    // Loads the damaged text as the next start would and checks every entry; then a start
    // that saves nothing (the menu opened and quit) and one that saves must still find them.
    void Check(const std::string& damaged, const std::function<bool(size_t, size_t)>& hit) {
        // The hit callback gets an entry's half-open byte range and says whether the damage
        // touched it. The previous generation is already on disk, from SetUp or from the end of
        // the last round.
        std::ofstream(Prefs::FilePath(), std::ios::binary | std::ios::trunc) << damaged;
        Prefs::Reload();
        // Damage that touches no entry, for example in the header line, still has to be reported
        // as Damaged.
        ASSERT_EQ(Prefs::LastLoad(),
                  damaged == currentText ? Prefs::LoadResult::Good : Prefs::LoadResult::Damaged);
        // Taken right after the damaged load, since the loop below reloads; it is needed for the
        // cleanup at the end.
        const std::string aside = Prefs::KeptAside();
        // The order matters. The first pass checks the load made above, the second reloads without
        // saving, and the third saves and reloads. The first letter of the label selects the step.
        for (const char* start : {"damaged", "quit at once", "saved a setting"}) {
            SCOPED_TRACE(start);
            if (start[0] == 's') {
                // SetUp never writes the shadows setting, so this save changes none of the entries
                // compared below.
                SaveData::SetShadows(false);
                Prefs::Reload();
            } else if (start[0] == 'q') {
                Prefs::Reload();
                // Nothing was saved in between, so a Good result means the damaged load itself
                // already left a repaired file on disk.
                ASSERT_EQ(Prefs::LastLoad(), Prefs::LoadResult::Good);
            }
            for (const auto& [key, span] : Spans()) {
                SCOPED_TRACE(key);
                // An untouched entry keeps its newest value. A hit one falls back to the older
                // value, so tw_unlocked becomes 7 instead of 8, and one without an older value,
                // such as tw_best_6, is gone. INT_MIN as the default makes a missing key differ
                // from a stored 0.
                if (!hit(span.first, span.second)) {
                    ASSERT_EQ(Prefs::GetInt(key, INT_MIN), current.at(key));
                } else if (auto it = previous.find(key); it != previous.end()) {
                    ASSERT_EQ(Prefs::GetInt(key, INT_MIN), it->second)
                        << "from the generation before";
                } else {
                    ASSERT_FALSE(Prefs::HasKey(key));
                }
            }
            // The game reads it as usual.
            EXPECT_GE(SaveData::Unlocked(), 1);
            EXPECT_GE(SaveData::TotalStars(), 0);
        }
        // Put the damaged copy, the repaired file and its generation out of the way for the
        // next round.
        if (!aside.empty()) fs::remove(aside);
        fs::remove(Prefs::FilePath());
        const std::string prev = Prefs::FilePath() + Prefs::PreviousSuffix;
        // An empty text means the test runs without a previous generation, so one written during
        // the round is removed rather than replaced by an empty file.
        if (previousText.empty())
            fs::remove(prev);
        else
            std::ofstream(prev, std::ios::binary | std::ios::trunc) << previousText;
    }

    // The parsed values are what Check expects; the texts are what gets damaged and what restores
    // the disk between rounds.
    Values previous, current;
    std::string currentText, previousText;
};

TEST_F(SaveDamage, TruncationAtEveryByteLosesOnlyTheCutEntries) {
    for (size_t cut = 0; cut < currentText.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(currentText.size()));
        // Bytes 0 to cut - 1 remain, so an entry survives when its end is at most cut. With a span
        // of 20 to 45, cutting at 45 keeps it without its newline and cutting at 44 loses it. A
        // cut at 0 leaves an empty file and everything must come from the previous generation.
        Check(currentText.substr(0, cut), [cut](size_t, size_t end) { return end > cut; });
        // A failed assertion in Check returns before its cleanup, so another round would start
        // from the wrong files.
        if (HasFatalFailure()) return;
    }
}

TEST_F(SaveDamage, RandomByteFlipsLoseOnlyTheEntriesTheyHit) {
    // The fixed seed makes a failing round repeatable with the same standard library.
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<size_t> where(0, currentText.size() - 1);
    // The mask starts at 1 because XOR with 0 would leave the byte as it was.
    std::uniform_int_distribution<int> how(1, 255), count(1, 4);
    for (int round = 0; round < 400; ++round) {
        std::string damaged = currentText;
        std::vector<size_t> flips;
        for (int n = count(rng); n > 0; --n) {
            size_t at = where(rng);
            damaged[at] = static_cast<char>(damaged[at] ^ how(rng));
            flips.push_back(at);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        Check(damaged, [&](size_t begin, size_t end) {
            // A flip on the newline after an entry lies outside every span, so the entries on both
            // sides of it must still survive.
            return std::any_of(flips.begin(), flips.end(),
                               [&](size_t f) { return f >= begin && f < end; });
        });
        if (HasFatalFailure()) return;
    }
}

TEST_F(SaveDamage, WithoutThePreviousGenerationTheIntactEntriesStillSurvive) {
    fs::remove(Prefs::FilePath() + Prefs::PreviousSuffix);
    // With both emptied, Check expects each hit entry to be missing and removes any previous
    // generation written during the round.
    previous.clear();
    previousText.clear();
    const size_t cut = currentText.size() / 2;
    Check(currentText.substr(0, cut), [cut](size_t, size_t end) { return end > cut; });
}

}  // namespace
}  // namespace tw
