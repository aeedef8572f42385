// The texts a Russian player reads, on every screen and in every score message of the track
// scripts, byte for byte as the committed listing holds them; the same screens and messages in
// English, with nothing Russian left; the language setting turning every screen at once.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "engine/platform/File.h"
#include "engine/ui/RectTransform.h"
#include "game/core/MapInfo.h"
#include "game/progress/SaveData.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"
#include "tests/support/GameSession.h"
#include "tests/support/ScreenTour.h"
#include "tests/support/TempDataDir.h"
#include "tests/support/TreeDigest.h"

namespace tw {
namespace {

const std::string ListingPath = std::string(TW_SOURCE_DIR) + "/tests/game/ui/shown-texts-ru.txt";

TEST(ShownTexts, RussianReadsAsTheListing) {
    std::string now;
    {
        GameSession s(1280, 720);
        now = ScreenTour(s);
    }
    for (int track = 0; track < MapInfo::CampaignCount; ++track) {
        now += "## messages of track " + std::to_string(track) + "\n";
        now += ScriptMessages(track);
    }
    std::string listing;
    ASSERT_TRUE(ReadFile(ListingPath, listing)) << ListingPath;
    if (now != listing) {
        // What this build shows, beside the listing, to compare as a whole.
        const std::string mine = std::string(TW_BINARY_DIR) + "/shown-texts-ru.txt";
        std::ofstream(mine) << now;
        ADD_FAILURE() << "the texts differ from " << ListingPath << " (this build's: " << mine
                      << ")\n"
                      << FirstDifference(listing, now);
    }
}

// Whether the text of a listing's line (not its place: objects keep their Russian names) holds
// a Cyrillic letter.
bool HasCyrillic(const std::string& line) {
    const size_t at = line.find(" = ");
    for (unsigned char c : at == std::string::npos ? line : line.substr(at + 3))
        if (c == 0xD0 || c == 0xD1) return true;
    return false;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The stop headings of a listing with the number of lines under each.
std::vector<std::pair<std::string, int>> Stops(const std::string& listing) {
    std::vector<std::pair<std::string, int>> out;
    for (const std::string& line : Lines(listing)) {
        if (line.rfind("## ", 0) == 0)
            out.emplace_back(line, 0);
        else if (!out.empty())
            ++out.back().second;
    }
    return out;
}

// What each first line of a score message of the track scripts reads in English.
const std::map<std::string, std::string> ScriptNames = {
    {"Сальто вперёд", "Front Flip"},
    {"Сальто назад", "Back Flip"},
    {"Сальто вперёд согнувшись", "Piked Front Flip"},
    {"Сальто вперёд + звёздочка", "Front Flip + Star"},
    {"Двойное сальто вперёд", "Double Front Flip"},
    {"Двойное сальто вперёд с полувинтом", "Double Front Flip with Half Twist"},
    {"Барани", "Barani"},
    {"Звёздочка", "Star"},
    {"Пируэт x2 + звёздочка", "Pirouette x2 + Star"},
    {"КРИВО!", "SLOPPY!"},
    {"ЧИСТО!", "CLEAN!"},
    {"ФИНИШ!", "FINISH!"},
};

class English : public ::testing::Test {
protected:
    void TearDown() override { Texts::Set(Lang::Ru); }
};

TEST_F(English, EveryScreenAndMessageReadsInEnglishWhereTheRussianDoes) {
    std::string listing;
    ASSERT_TRUE(ReadFile(ListingPath, listing)) << ListingPath;
    std::string tour;
    {
        GameSession s(1280, 720);
        s.Game().SetLanguage(Lang::En);
        tour = ScreenTour(s);
    }
    // To be read by a person: the English of every screen.
    std::ofstream(std::string(TW_BINARY_DIR) + "/shown-texts-en.txt") << tour;
    // Every stop of the Russian listing, with as many texts, and none of them Russian.
    const std::string russianTour = listing.substr(0, listing.find("## messages of track 0"));
    EXPECT_EQ(Stops(tour), Stops(russianTour));
    for (const std::string& line : Lines(tour)) {
        // The language setting offers Russian in Russian.
        if (line == "setting = ЯЗЫК: РУССКИЙ") continue;
        EXPECT_FALSE(HasCyrillic(line)) << line;
    }

    // The scripts fly the same flights in English: each message is the Russian one's
    // translation, its points as they were.
    for (int track = 0; track < MapInfo::CampaignCount; ++track) {
        SCOPED_TRACE("track " + std::to_string(track));
        const std::string head = "## messages of track " + std::to_string(track) + "\n";
        const size_t from = listing.find(head) + head.size();
        const std::string ru =
            listing.substr(from, listing.find("## messages of track", from) - from);
        const std::string en = ScriptMessages(track, Lang::En);
        const std::vector<std::string> ruLines = Lines(ru), enLines = Lines(en);
        ASSERT_EQ(ruLines.size(), enLines.size()) << en;
        for (size_t i = 0; i < ruLines.size(); ++i) {
            if (ruLines[i].rfind("## ", 0) == 0) break;  // the results: looked at below
            const size_t cut = ruLines[i].find("\\n");
            const std::string first = ruLines[i].substr(0, cut);
            const auto it = ScriptNames.find(first);
            ASSERT_NE(it, ScriptNames.end()) << "a message this test does not know: " << first;
            const std::string rest = cut == std::string::npos ? "" : ruLines[i].substr(cut);
            EXPECT_EQ(enLines[i], it->second + rest);
        }
        for (const std::string& line : enLines) EXPECT_FALSE(HasCyrillic(line)) << line;
    }
}

TEST_F(English, TheSettingTurnsEveryOpenScreenAtOnceAndIsKept) {
    TempDataDir data;
    std::string russian, english;
    {
        GameSession s(1280, 720, false, data.Dir());
        s.Game().GoToMenu();
        s.UI().ShowSettings();
        s.Frames(6, 0.1f);
        russian = ShownNow(s);
        ASSERT_NE(russian.find("ИГРАТЬ"), std::string::npos) << russian;
        RectTransform* toggle = GameSession::Find(s.UI().Screen("Settings"), "ЯЗЫК: РУССКИЙ");
        ASSERT_TRUE(toggle);
        s.Click(toggle);
        english = ShownNow(s);
        // The menu under the dialog turned with it, in the frames of the click.
        EXPECT_NE(english.find("= PLAY"), std::string::npos) << english;
        EXPECT_NE(english.find("= LANGUAGE: ENGLISH"), std::string::npos) << english;
        for (const std::string& line : Lines(english)) EXPECT_FALSE(HasCyrillic(line)) << line;
        EXPECT_EQ(SaveData::Language(), Lang::En);
        // And back: the Russian of before, byte for byte.
        s.Click(toggle);
        EXPECT_EQ(ShownNow(s), russian);
        EXPECT_EQ(SaveData::Language(), Lang::Ru);
        s.Click(toggle);
    }
    // The next start shows English from its first frame.
    GameSession again(1280, 720, false, data.Dir());
    EXPECT_EQ(Texts::Current(), Lang::En);
    again.Game().GoToMenu();
    again.UI().ShowSettings();
    again.Frames(6, 0.1f);
    EXPECT_EQ(ShownNow(again), english);
}
}  // namespace
}  // namespace tw
