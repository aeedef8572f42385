/*
 * Pins the track catalogue returned by MapInfo::All(), the defaults of a fresh MapInfo and the
 * star count that StarsFor gives for a score. The tests look tracks up by position, so reordering
 * the catalogue fails them even when each record is unchanged. Some rows are compared field by
 * field against literals, while looser rules such as opaque colours and rising star thresholds run
 * over all eleven tracks. The catalogue is only read here; tests that need other values build
 * their own MapInfo, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/core/MapInfo.h"

namespace tw {
namespace {

// Takes channels as 0 to 255 and divides by a float, which avoids integer division: 0x5F is 95,
// giving about 0.373. Alpha is fixed at 1, so a colour with another alpha has to be written out as
// a Color.
Color Rgb(int r, int g, int b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

// Compares channel by channel with the few-ULP tolerance of EXPECT_FLOAT_EQ, so a catalogue colour
// may reach its value by slightly different arithmetic. The checks are non-fatal, so one call
// reports each channel that differs, labelled with the field name.
void ExpectColor(Color got, Color want, const char* what) {
    EXPECT_FLOAT_EQ(got.r, want.r) << what;
    EXPECT_FLOAT_EQ(got.g, want.g) << what;
    EXPECT_FLOAT_EQ(got.b, want.b) << what;
    EXPECT_FLOAT_EQ(got.a, want.a) << what;
}

TEST(MapInfoTest, CatalogueHasElevenTracksAndStableIndices) {
    auto& all = MapInfo::All();
    EXPECT_EQ(all.size(), 11u);
    EXPECT_EQ(&all, &MapInfo::All()) << "built once, never replaced";
    EXPECT_EQ(MapInfo::CampaignCount, 9);
    EXPECT_TRUE(all[MapInfo::FreeIndex].IsFree);
    EXPECT_TRUE(all[MapInfo::TutorialIndex].IsTutorial);
}

// Every column, on rows that differ from the defaults in different ways.
struct Row {
    // Position in MapInfo::All(), also used to label failures.
    int index;
    const char* name;
    Color sky, horizon, ambient, sun, accent, ground, grade;
    float sunIntensity;
    Vec3 sunEuler;
    float fogStart, fogEnd, gravity;
    int star2, star3;
};

TEST(MapInfoTest, RecordsMatchTheCatalogue) {
    // White with zero alpha is also the Grade of a new MapInfo. The graded rows below carry alpha
    // 1 instead.
    const Color noGrade{1, 1, 1, 0};
    const std::vector<Row> rows = {
        {0,
         "Задний двор",
         Rgb(0x5F, 0xB4, 0xF0),
         Rgb(0xCF, 0xEA, 0xFB),
         Rgb(0x9A, 0xA6, 0xB8),
         Rgb(0xFF, 0xF2, 0xD6),
         Rgb(0xB0, 0xFC, 0x0D),
         Rgb(0x6C, 0xC2, 0x4A),
         noGrade,
         1.1f,
         {50, -30, 0},
         35,
         120,
         1,
         600,
         1500},
        {3,
         "Крыши",
         Rgb(0x0E, 0x16, 0x30),
         Rgb(0x2A, 0x2F, 0x55),
         Rgb(0x4A, 0x53, 0x78),
         Rgb(0xB8, 0xC6, 0xFF),
         Rgb(0xFF, 0x4F, 0x7B),
         Rgb(0x2A, 0x2F, 0x45),
         {0.92f, 0.96f, 1.1f, 1},
         0.7f,
         {40, 30, 0},
         45,
         170,
         1,
         1100,
         2800},
        {6,
         "Заброшенный цирк",
         Rgb(0x2B, 0x15, 0x30),
         Rgb(0x4A, 0x24, 0x40),
         Rgb(0x7A, 0x5A, 0x6E),
         Rgb(0xFF, 0xD9, 0xA8),
         Rgb(0xE5, 0x32, 0x2D),
         Rgb(0x6B, 0x4A, 0x3A),
         {1.08f, 0.95f, 0.92f, 1},
         0.5f,
         {70, -10, 0},
         25,
         80,
         1,
         1300,
         3200},
        {8,
         "Космос",
         Rgb(0x05, 0x06, 0x0F),
         Rgb(0x10, 0x13, 0x2A),
         Rgb(0x5A, 0x5F, 0x80),
         Rgb(0xE8, 0xEC, 0xFF),
         Rgb(0x18, 0xE0, 0xFF),
         Rgb(0x8C, 0x8C, 0x99),
         noGrade,
         0.75f,
         {35, 40, 0},
         80,
         300,
         0.4f,
         2000,
         5000},
        {9,
         "Свободный режим",
         Rgb(0x4F, 0xA6, 0xEE),
         Rgb(0xD2, 0xEC, 0xFF),
         Rgb(0x9A, 0xA6, 0xB8),
         Rgb(0xFF, 0xF2, 0xD6),
         Rgb(0xB0, 0xFC, 0x0D),
         Rgb(0x5D, 0xB8, 0x4A),
         noGrade,
         1.1f,
         {50, -30, 0},
         50,
         180,
         1,
         0,
         0},
        {10,
         "Обучение",
         Rgb(0x5F, 0xB4, 0xF0),
         Rgb(0xCF, 0xEA, 0xFB),
         Rgb(0x9A, 0xA6, 0xB8),
         Rgb(0xFF, 0xF2, 0xD6),
         Rgb(0xB0, 0xFC, 0x0D),
         Rgb(0x6C, 0xC2, 0x4A),
         noGrade,
         1.1f,
         {50, -30, 0},
         35,
         120,
         1,
         200,
         500},
    };
    // Each row is tested in full even after a mismatch, because the expectations do not stop the
    // test.
    for (const Row& r : rows) {
        SCOPED_TRACE("track " + std::to_string(r.index));
        const MapInfo& m = MapInfo::All()[r.index];
        EXPECT_EQ(m.Name, r.name);
        ExpectColor(m.Sky, r.sky, "Sky");
        ExpectColor(m.Horizon, r.horizon, "Horizon");
        ExpectColor(m.Ambient, r.ambient, "Ambient");
        ExpectColor(m.SunColor, r.sun, "SunColor");
        ExpectColor(m.Accent, r.accent, "Accent");
        ExpectColor(m.GroundColor, r.ground, "GroundColor");
        ExpectColor(m.Grade, r.grade, "Grade");
        EXPECT_FLOAT_EQ(m.SunIntensity, r.sunIntensity);
        // Exact comparison works here because the angles are small whole numbers, which a float
        // holds without rounding.
        EXPECT_EQ(m.SunEuler, r.sunEuler);
        EXPECT_FLOAT_EQ(m.FogStart, r.fogStart);
        EXPECT_FLOAT_EQ(m.FogEnd, r.fogEnd);
        EXPECT_FLOAT_EQ(m.GravityScale, r.gravity);
        EXPECT_EQ(m.Star2, r.star2);
        EXPECT_EQ(m.Star3, r.star3);
    }
}

TEST(MapInfoTest, EveryColourParsedAndStarsRise) {
    // The literal 11 has to follow the catalogue size, which the first test checks.
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        const MapInfo& m = MapInfo::All()[i];
        // A typo in a hex string would parse to clear black.
        for (Color c : {m.Sky, m.Horizon, m.Ambient, m.SunColor, m.Accent, m.GroundColor})
            EXPECT_EQ(c.a, 1.0f);
        EXPECT_FALSE(m.Name.empty());
        EXPECT_FALSE(m.Desc.empty());
        EXPECT_LT(m.FogStart, m.FogEnd);
        // The free track has both thresholds at 0, so a strict comparison would fail for it.
        if (i != MapInfo::FreeIndex) {
            EXPECT_LT(m.Star2, m.Star3);
        }
    }
}

TEST(MapInfoTest, FlagsOnlyWhereTabled) {
    struct Flags {
        bool night, space, isFree, isTutorial;
    };
    const Flags none{false, false, false, false};
    // Position in this array is the track index: 3 and 6 are night, 8 is both night and space, 9
    // is free and 10 is the tutorial. Adding a track in the middle shifts the later entries.
    const Flags want[11] = {
        none,
        none,
        none,
        {true, false, false, false},
        none,
        none,
        {true, false, false, false},
        none,
        {true, true, false, false},
        {false, false, true, false},
        {false, false, false, true},
    };
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        const MapInfo& m = MapInfo::All()[i];
        EXPECT_EQ(m.Night, want[i].night);
        EXPECT_EQ(m.Space, want[i].space);
        EXPECT_EQ(m.IsFree, want[i].isFree);
        EXPECT_EQ(m.IsTutorial, want[i].isTutorial);
    }
}

TEST(MapInfoTest, TextsAreExact) {
    auto& all = MapInfo::All();
    EXPECT_EQ(all[1].Desc, "Батуты и турники. Хватайся и крути «солнышко».");
    EXPECT_EQ(all[0].Hint,
              "ГРУППИРОВКА — прыжок вперёд и сальто вперёд.\n"
              "Перед батутом жми ПРЯМОЕ ТЕЛО — выпрямишься и взлетишь выше!");
    EXPECT_EQ(all[4].Hint,
              "На льду скользко! Приземляйся без разгона —\nв воздухе гаси скорость ПРОГИБОМ.");
    EXPECT_EQ(all[7].Desc, "Острова в облаках и супер-батуты.");
    EXPECT_EQ(all[9].Hint,
              "Здесь нет финиша — тренируй трюки.\n"
              "Справа вверху: замедление и лунная гравитация.");
    EXPECT_EQ(all[10].Desc, "Короткий урок: прыжок, сальто, винт, звёздочка.");
    EXPECT_EQ(all[10].Hint, "");
    // Every other hint is two lines.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(std::count(all[i].Hint.begin(), all[i].Hint.end(), '\n'), 1) << i;
}

TEST(MapInfoTest, NewRecordHasTheDefaults) {
    MapInfo m;
    ExpectColor(m.Sky, {0, 0, 0, 0}, "Sky");
    ExpectColor(m.Grade, {1, 1, 1, 0}, "Grade");
    EXPECT_FLOAT_EQ(m.SunIntensity, 1.1f);
    EXPECT_EQ(m.SunEuler, Vec3(50, -30, 0));
    EXPECT_FLOAT_EQ(m.FogStart, 35);
    EXPECT_FLOAT_EQ(m.FogEnd, 120);
    EXPECT_FLOAT_EQ(m.GravityScale, 1);
    // Passes only if all four flags are false; a failure does not tell which one was set.
    EXPECT_FALSE(m.Night || m.Space || m.IsFree || m.IsTutorial);
    EXPECT_EQ(m.Star2, 0);
    EXPECT_EQ(m.Star3, 0);
}

TEST(MapInfoTest, StarsForOnTheBackyard) {
    const MapInfo& m = MapInfo::All()[0];
    // Each pair is a score and its expected stars. Thresholds are inclusive: 599 earns one star
    // and 600 earns two, 1499 earns two and 1500 earns three. One star is the floor, even for a
    // negative score.
    const std::pair<int, int> cases[] = {{0, 1},    {599, 1},   {600, 2}, {1499, 2},
                                         {1500, 3}, {99999, 3}, {-50, 1}};
    for (auto [score, stars] : cases) EXPECT_EQ(m.StarsFor(score), stars) << score;
}

TEST(MapInfoTest, StarsForTestsThreeStarsFirst) {
    // Possible through a remote override: Star2 above Star3.
    MapInfo m;
    // With these values two stars can't be reached. A score of 1000 meets Star3 and gets three
    // although it is below Star2, and at 2000 a check that asked about Star2 first would answer
    // two.
    m.Star2 = 2000;
    m.Star3 = 1000;
    const std::pair<int, int> cases[] = {{999, 1}, {1000, 3}, {1999, 3}, {2000, 3}, {0, 1}};
    for (auto [score, stars] : cases) EXPECT_EQ(m.StarsFor(score), stars) << score;
}

}  // namespace
}  // namespace tw
