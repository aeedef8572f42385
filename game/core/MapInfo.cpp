/*
 * Builds the catalogue of eleven tracks from three constant tables and rates a score in stars. Row
 * i of the text, colour and light tables describes the same track, so a row moved in one has to
 * move in all three. The first call of All runs Build, which joins the rows into MapInfo records;
 * later calls hand out that same array, so an edit made by one caller is seen by the others. Texts
 * are copied in the language of that moment, and SetBuiltInTexts has to be called again to renew
 * them.
 */
#include "game/core/MapInfo.h"

#include <optional>

#include "game/core/Texts.h"

namespace tw {

int MapInfo::StarsFor(int score) const {
    // Star3 is tested first, so it wins when both thresholds are equal: on the free track, with 0
    // and 0, a score of 0 gives 3. On track 0, with 600 and 1500, 599 gives 1, 600 gives 2 and
    // 1500 gives 3.
    if (score >= Star3) return 3;
    if (score < Star2) return 1;
    return 2;
}

namespace {

struct TextKeys {
    Tx name, desc;
    // Empty for a track without a hint, as in the tutorial's row.
    std::optional<Tx> hint;
};

struct Colours {
    const char* sky;
    const char* horizon;
    const char* ambient;
    const char* sun;
    const char* accent;
    const char* ground;
};

// Filled by position from the table: two neighbouring flags or star thresholds swapped there would
// still compile.
struct Light {
    Color grade;
    float sunIntensity;
    Vec3 sunEuler;
    float fogStart, fogEnd;
    float gravityScale;
    bool night, space, isFree, isTutorial;
    int star2, star3;
};

// The zero alpha is what turns the tint off; rows with a real tint carry alpha 1.
constexpr Color NoGrade{1, 1, 1, 0};

// clang-format off
const TextKeys TextTable[11] = {
    {Tx::Map0, Tx::Map0Desc, Tx::Map0Hint},
    {Tx::Map1, Tx::Map1Desc, Tx::Map1Hint},
    {Tx::Map2, Tx::Map2Desc, Tx::Map2Hint},
    {Tx::Map3, Tx::Map3Desc, Tx::Map3Hint},
    {Tx::Map4, Tx::Map4Desc, Tx::Map4Hint},
    {Tx::Map5, Tx::Map5Desc, Tx::Map5Hint},
    {Tx::Map6, Tx::Map6Desc, Tx::Map6Hint},
    {Tx::Map7, Tx::Map7Desc, Tx::Map7Hint},
    {Tx::Map8, Tx::Map8Desc, Tx::Map8Hint},
    {Tx::Map9, Tx::Map9Desc, Tx::Map9Hint},
    {Tx::Map10, Tx::Map10Desc, std::nullopt},
};

// The size is fixed at 11, so a forgotten row would still compile and leave null strings for
// ParseHex.
const Colours ColourTable[11] = {
    //  Sky        Horizon    Ambient    SunColor   Accent     GroundColor
    {"#5FB4F0", "#CFEAFB", "#9AA6B8", "#FFF2D6", "#B0FC0D", "#6CC24A"},
    {"#D9CBB0", "#E6DCC8", "#A89C8C", "#FFF6E8", "#2E7DD7", "#C98F4E"},
    {"#3FA9F5", "#BFE7FF", "#A6B5C4", "#FFF4DC", "#FF5A5F", "#F2D59A"},
    {"#0E1630", "#2A2F55", "#4A5378", "#B8C6FF", "#FF4F7B", "#2A2F45"},
    {"#9CC3E0", "#E8F2FA", "#B4C2D2", "#FFFFFF", "#3FA7FF", "#F4F8FC"},
    {"#F49B4C", "#FFD3A0", "#A88A78", "#FFD3A0", "#FFC93C", "#8A6A4A"},
    {"#2B1530", "#4A2440", "#7A5A6E", "#FFD9A8", "#E5322D", "#6B4A3A"},
    {"#E6A8D7", "#FBE3F2", "#B7A8C9", "#FFF0F8", "#9B5CFF", "#7BD389"},
    {"#05060F", "#10132A", "#5A5F80", "#E8ECFF", "#18E0FF", "#8C8C99"},
    {"#4FA6EE", "#D2ECFF", "#9AA6B8", "#FFF2D6", "#B0FC0D", "#5DB84A"},
    {"#5FB4F0", "#CFEAFB", "#9AA6B8", "#FFF2D6", "#B0FC0D", "#6CC24A"},
};

// Rows 9 and 10 carry the free and tutorial flags and must stay at MapInfo's FreeIndex and
// TutorialIndex. Row 8 is the only one with reduced gravity.
const Light LightTable[11] = {
    //  Grade                     Sun   SunEuler        Fog         Grav  Night  Space  Free   Tut    Star2 Star3
    {NoGrade,                  1.1f,  {50, -30, 0}, 35, 120, 1.0f, false, false, false, false,  600, 1500},
    {NoGrade,                  0.95f, {65, -20, 0}, 30,  90, 1.0f, false, false, false, false, 1000, 2500},
    {{1.04f, 1.0f, 0.95f, 1},  1.2f,  {55, -35, 0}, 45, 160, 1.0f, false, false, false, false, 1000, 2600},
    {{0.92f, 0.96f, 1.1f, 1},  0.7f,  {40,  30, 0}, 45, 170, 1.0f, true,  false, false, false, 1100, 2800},
    {{0.95f, 1.0f, 1.06f, 1},  1.0f,  {30, -30, 0}, 25, 100, 1.0f, false, false, false, false, 1200, 3000},
    {{1.08f, 0.98f, 0.9f, 1},  1.0f,  {18, -40, 0}, 35, 130, 1.0f, false, false, false, false, 1200, 3000},
    {{1.08f, 0.95f, 0.92f, 1}, 0.5f,  {70, -10, 0}, 25,  80, 1.0f, true,  false, false, false, 1300, 3200},
    {{1.04f, 0.98f, 1.04f, 1}, 1.1f,  {45, -25, 0}, 40, 150, 1.0f, false, false, false, false, 1500, 4000},
    {NoGrade,                  0.75f, {35,  40, 0}, 80, 300, 0.4f, true,  true,  false, false, 2000, 5000},
    {NoGrade,                  1.1f,  {50, -30, 0}, 50, 180, 1.0f, false, false, true,  false,    0,    0},
    {NoGrade,                  1.1f,  {50, -30, 0}, 35, 120, 1.0f, false, false, false, true,   200,  500},
};
// clang-format on

std::array<MapInfo, 11> Build() {
    std::array<MapInfo, 11> all;
    for (size_t i = 0; i < all.size(); ++i) {
        MapInfo& m = all[i];
        const Colours& c = ColourTable[i];
        const Light& l = LightTable[i];
        MapInfo::SetBuiltInTexts(m, static_cast<int>(i));
        m.Sky = ParseHex(c.sky);
        m.Horizon = ParseHex(c.horizon);
        m.Ambient = ParseHex(c.ambient);
        m.SunColor = ParseHex(c.sun);
        m.Accent = ParseHex(c.accent);
        m.GroundColor = ParseHex(c.ground);
        m.Grade = l.grade;
        m.SunIntensity = l.sunIntensity;
        m.SunEuler = l.sunEuler;
        m.FogStart = l.fogStart;
        m.FogEnd = l.fogEnd;
        m.GravityScale = l.gravityScale;
        m.Night = l.night;
        m.Space = l.space;
        m.IsFree = l.isFree;
        m.IsTutorial = l.isTutorial;
        m.Star2 = l.star2;
        m.Star3 = l.star3;
    }
    return all;
}

}  // namespace

void MapInfo::SetBuiltInTexts(MapInfo& m, int index) {
    // An index outside the table leaves m as it was.
    if (index < 0 || index >= static_cast<int>(std::size(TextTable))) return;
    const TextKeys& t = TextTable[index];
    m.Name = Texts::Get(t.name);
    m.Desc = Texts::Get(t.desc);
    // The empty string also removes a hint that m held before.
    m.Hint = t.hint ? Texts::Get(*t.hint) : std::string();
}

std::array<MapInfo, 11>& MapInfo::All() {
    static std::array<MapInfo, 11> all = Build();
    return all;
}

}  // namespace tw
