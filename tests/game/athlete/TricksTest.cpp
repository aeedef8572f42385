/*
 * Checks how Tricks::Evaluate turns a flight's accumulated rotation and shape times into a name,
 * base points and separate fields. Most cases are table rows run through two parameterized bodies,
 * one for the Russian name and points, the other for the same name in two languages. Standalone
 * tests cover the individual fields, rounding at half twists, an empty flight and non-finite or
 * huge input. The judged Name follows a process-wide language setting in Texts, so the tests that
 * compare Russian names depend on Russian being current, and the test that switches to English has
 * to switch back.
 */
#include "game/athlete/Tricks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace tw {
namespace {

// One table row: six inputs in the order of Evaluate's parameters, then the expected outcome. Rows
// are filled by position, so a field inserted or reordered here silently shifts the numbers of
// every row.
struct Flight {
    // flip and twist are signed degrees, a negative flip being forward and a positive one back.
    // The other four are seconds spent in each shape.
    float flip, twist, star, tuck, pike, layout;
    std::string name;  // empty: no trick
    // The expected values fit 100, 300, 600, 1000, 1500 and 2100 for one to six somersaults, times
    // 1.2 when piked or 1.4 in layout, plus an amount for each half twist and for the star. A
    // piked quadruple gives 1000 × 1.2 = 1200; a double with 900 degrees of twist gives 300 + 5 ×
    // 110 = 850.
    int points;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Flight; without it a failing row would be printed as raw bytes. Only the inputs are written,
// since the failed comparison already shows the expected name or points.
std::ostream& operator<<(std::ostream& os, const Flight& f) {
    return os << "flip " << f.flip << " twist " << f.twist << " star " << f.star << " tuck "
              << f.tuck << " pike " << f.pike << " layout " << f.layout;
}

// All six arguments are floats, so the compiler cannot notice two of them swapped; keeping the
// order in this one place protects the Flight tables.
TrickResult Judge(const Flight& f) {
    return Tricks::Evaluate(f.flip, f.twist, f.star, f.tuck, f.pike, f.layout);
}

// Carries no state of its own; it exists so that both Flight tables can feed the same test body.
class TrickNames : public ::testing::TestWithParam<Flight> {};

TEST_P(TrickNames, NameAndPoints) {
    const Flight& f = GetParam();
    TrickResult r = Judge(f);
    EXPECT_EQ(r.Name, f.name);
    // Points can be finer than the name: 900 degrees of twist without a somersault is named as two
    // whole turns, yet scores all five half twists, 5 × 50 = 250.
    EXPECT_EQ(r.BasePoints, f.points);
    // Ties the three signs of a failed flight together: a row with an empty name has 0 points and
    // must not count as a trick.
    EXPECT_EQ(r.IsTrick(), f.points > 0);
    EXPECT_EQ(r.BasePoints % 10, 0);
}

// The reference flights of the game's judging table.
INSTANTIATE_TEST_SUITE_P(
    Reference, TrickNames,
    ::testing::Values(
        Flight{-300, 0, 0, 0.5f, 0, 0, "Сальто вперёд", 100}, Flight{-285, 0, 0, 0.5f, 0, 0, "", 0},
        Flight{360, 0, 0, 0.2f, 0, 0.5f, "Сальто назад прогнувшись", 140},
        Flight{-350, 0, 0, 0.1f, 0.3f, 0, "Сальто вперёд согнувшись", 120},
        Flight{-720, 0, 0, 0.8f, 0, 0, "Двойное сальто вперёд", 300},
        Flight{700, 0, 0, 0.1f, 0, 0.9f, "Двойное сальто назад прогнувшись", 420},
        Flight{-1080, 0, 0, 1.0f, 0, 0, "Тройное сальто вперёд", 600},
        Flight{-1800, 0, 0, 1.0f, 0, 0, "5-кратное сальто вперёд", 1500},
        Flight{360, 360, 0, 0, 0, 0.4f, "Фулл", 300},
        Flight{360, 720, 0, 0, 0, 0.4f, "Дабл фулл", 460},
        Flight{360, 1080, 0, 0, 0, 0.4f, "Трипл фулл", 620},
        Flight{-360, 180, 0, 0.3f, 0, 0, "Барани", 180},
        Flight{360, 180, 0, 0, 0, 0.4f, "Сальто назад прогнувшись с полувинтом", 220},
        Flight{-360, 360, 0, 0.3f, 0, 0, "Сальто вперёд с винтом", 260},
        Flight{360, 540, 0, 0, 0, 0.4f, "Сальто назад прогнувшись с полутора винтами", 380},
        Flight{-720, 900, 0, 0.5f, 0, 0, "Двойное сальто вперёд с 2.5 винтами", 850},
        Flight{-360, 0, 0.5f, 0.3f, 0, 0, "Сальто вперёд + звёздочка", 220},
        Flight{0, 0, 0.3f, 0, 0, 0, "Звёздочка", 80},
        Flight{0, 180, 0.3f, 0, 0, 0, "Звёздочка", 80}, Flight{0, 180, 0, 0, 0, 0, "", 0},
        Flight{0, 360, 0, 0, 0, 0, "Пируэт", 100},
        Flight{0, 360, 0.4f, 0, 0, 0, "Пируэт + звёздочка", 180},
        Flight{0, 720, 0, 0, 0, 0, "Пируэт x2", 200}, Flight{0, 900, 0, 0, 0, 0, "Пируэт x2", 250},
        Flight{-360, 0, 0, 0.3f, 0.3f, 0, "Сальто вперёд согнувшись", 120},
        Flight{-360, 0, 0, 0.1f, 0, 0.1f, "Сальто вперёд", 100}));

// Names the reference table does not reach, and the rules at their edges.
INSTANTIATE_TEST_SUITE_P(
    Composed, TrickNames,
    ::testing::Values(
        // A somersault counts from 290 degrees, two from 650, either direction.
        Flight{289, 0, 0, 0, 0, 0, "", 0}, Flight{290, 0, 0, 0, 0, 0, "Сальто назад", 100},
        Flight{-290, 0, 0, 0, 0, 0, "Сальто вперёд", 100},
        Flight{649, 0, 0, 0, 0, 0, "Сальто назад", 100},
        Flight{650, 0, 0, 0, 0, 0, "Двойное сальто назад", 300},
        Flight{1440, 0, 0, 0, 0.5f, 0, "Четверное сальто назад согнувшись", 1200},
        Flight{2160, 0, 0, 0, 0, 0, "6-кратное сальто назад", 2100},
        // Special names belong to single somersaults in their own direction only.
        Flight{360, 180, 0, 0.3f, 0, 0, "Сальто назад с полувинтом", 180},
        Flight{-360, 720, 0, 0.3f, 0, 0, "Сальто вперёд с двумя винтами", 420},
        Flight{-360, 1080, 0, 0.3f, 0, 0, "Сальто вперёд с 3 винтами", 580},
        Flight{720, 360, 0, 0, 0, 0, "Двойное сальто назад с винтом", 520},
        // Special names carry the star suffix and nothing else, not even the position.
        Flight{360, 360, 0.3f, 0, 0.5f, 0, "Фулл + звёздочка", 400},
        Flight{-360, 180, 0.3f, 0, 0, 0, "Барани + звёздочка", 300},
        // Twist counts: 2 and 3 whole twists print bare, odd half twists with ".5".
        Flight{-720, 1260, 0, 0, 0, 0, "Двойное сальто вперёд с 3.5 винтами", 1070},
        Flight{-720, 1440, 0, 0, 0, 0, "Двойное сальто вперёд с 4 винтами", 1180},
        Flight{0, 540, 0, 0, 0, 0, "Пируэт", 150}, Flight{0, 1080, 0, 0, 0, 0, "Пируэт x3", 300},
        Flight{0, 1260, 0.3f, 0, 0, 0, "Пируэт x3 + звёздочка", 430},
        // The star counts from 0.25 s.
        Flight{0, 0, 0.24f, 0, 0, 0, "", 0}, Flight{0, 0, 0.25f, 0, 0, 0, "Звёздочка", 80},
        // Position: only a pike or layout above 0.12 s changes it; ties go pike, layout, tuck.
        Flight{-360, 0, 0, 0, 0.12f, 0, "Сальто вперёд", 100},
        Flight{-360, 0, 0, 0, 0, 0.12f, "Сальто вперёд", 100},
        Flight{-360, 0, 0, 0, 0.13f, 0, "Сальто вперёд согнувшись", 120},
        Flight{-360, 0, 0, 0.2f, 0.5f, 0.5f, "Сальто вперёд согнувшись", 120},
        Flight{-360, 0, 0, 0.5f, 0, 0.5f, "Сальто вперёд прогнувшись", 140},
        Flight{-360, 0, 0, 0.9f, 0.5f, 0.5f, "Сальто вперёд", 100},
        // Shape times without a somersault change nothing.
        Flight{0, 360, 0, 0, 0, 0.9f, "Пируэт", 100}));

// Checks the fields behind the name. In the first flight 700 degrees is past the 650 needed for
// two somersaults, 900 / 180 gives five half twists, 0.3 s is enough for the star, and 0.9 s of
// layout outweighs 0.1 s of tuck.
TEST(Tricks, FieldsOfAJudgedFlight) {
    TrickResult r = Tricks::Evaluate(700, 900, 0.3f, 0.1f, 0, 0.9f);
    EXPECT_EQ(r.Flips, 2);
    EXPECT_TRUE(r.Back);
    EXPECT_EQ(r.HalfTwists, 5);
    EXPECT_TRUE(r.Star);
    EXPECT_EQ(r.Position, BodyShape::Layout);

    r = Tricks::Evaluate(-360, -360, 0, 0, 0.4f, 0);
    EXPECT_EQ(r.Flips, 1);
    EXPECT_FALSE(r.Back);
    EXPECT_EQ(r.HalfTwists, 2) << "twist direction does not matter";
    EXPECT_FALSE(r.Star);
    EXPECT_EQ(r.Position, BodyShape::Pike);
}

// An exact half goes to the even neighbour, not always up: 90 / 180 = 0.5 gives 0 and 450 / 180 =
// 2.5 gives 2, while 270 / 180 = 1.5 gives 2 and 630 / 180 = 3.5 gives 4. Plain rounding away from
// zero would fail the 90, 450 and 810 cases.
TEST(Tricks, HalfTwistsRoundHalvesToEven) {
    struct Case {
        float twist;
        int halfTwists;
    };
    for (Case c : {Case{89, 0}, Case{90, 0}, Case{91, 1}, Case{270, 2}, Case{450, 2}, Case{630, 4},
                   Case{-270, 2}, Case{810, 4}}) {
        // The somersault is held at one forward turn so that only the twist varies between cases.
        EXPECT_EQ(Tricks::Evaluate(-360, c.twist, 0, 0, 0, 0).HalfTwists, c.halfTwists)
            << "twist " << c.twist;
    }
}

// Pins what each field holds when nothing happened: Back is false without a somersault, and
// Position falls back to Tuck although no time was spent tucked.
TEST(Tricks, NothingIsNoTrick) {
    TrickResult r = Tricks::Evaluate(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(r.Flips, 0);
    EXPECT_FALSE(r.Back);
    EXPECT_EQ(r.HalfTwists, 0);
    EXPECT_FALSE(r.Star);
    EXPECT_EQ(r.Position, BodyShape::Tuck);
    EXPECT_EQ(r.BasePoints, 0);
    EXPECT_EQ(r.Name, "");
    EXPECT_FALSE(r.IsTrick());
}

// Separates two kinds of bad input: NaN or infinite rotation counts as none, while a finite but
// enormous rotation is still judged and only has to stay within bounds.
TEST(Tricks, BrokenAccumulatorsGiveASaneResult) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    EXPECT_FALSE(Tricks::Evaluate(nan, 0, 0, 0, 0, 0).IsTrick());
    EXPECT_FALSE(Tricks::Evaluate(inf, -inf, nan, 0, 0, 0).IsTrick());

    // A bad shape time is ignored rather than deciding the position.
    TrickResult r = Tricks::Evaluate(-360, nan, 0, 0, nan, inf);
    // The NaN twist adds no twist words, and the infinite layout time does not win the position;
    // had it counted, this would be a layout somersault worth 140.
    EXPECT_EQ(r.Name, "Сальто вперёд");
    EXPECT_EQ(r.BasePoints, 100);

    // An absurd rotation still yields a bounded, well-formed trick instead of overflowing.
    r = Tricks::Evaluate(1e12f, 1e12f, 1, 0, 0, 1);
    EXPECT_TRUE(r.IsTrick());
    // 1e12 / 360 is about 2.8 billion turns, more than a 32-bit int holds, so a positive count
    // shows that the conversion did not wrap to a negative number.
    EXPECT_GT(r.Flips, 0);
    EXPECT_GT(r.HalfTwists, 0);
    EXPECT_EQ(r.BasePoints % 10, 0);
    EXPECT_LT(r.BasePoints, 100'000'000);
    EXPECT_FALSE(r.Name.empty());
}

// Every worked name in both languages: English is composed by the same rules (count,
// direction, position, twists, the special names, the star), its words in its own order.
struct Named {
    // Same order and units as Evaluate's parameters; rows are filled by position here too.
    float flip, twist, star, tuck, pike, layout;
    const char *ru, *en;
};

class TrickNamesByLanguage : public ::testing::TestWithParam<Named> {
protected:
    // Runs after every row, even when the ASSERT in the body returns early. Without it English
    // would stay set for the next row, whose check of the default Russian name would fail, and for
    // later tests that compare Russian names.
    void TearDown() override { Texts::Set(Lang::Ru); }
};

// Compares the name in two ways: composed from one judged result for an explicitly given language,
// and as Evaluate fills it in for the language currently set.
TEST_P(TrickNamesByLanguage, RussianAndEnglish) {
    const Named& n = GetParam();
    const TrickResult r = Tricks::Evaluate(n.flip, n.twist, n.star, n.tuck, n.pike, n.layout);
    // Each row has to be a real trick, so flights that expect an empty name belong in the Flight
    // tables instead.
    ASSERT_TRUE(r.IsTrick()) << n.ru;
    EXPECT_EQ(Tricks::Name(r, Lang::Ru), n.ru);
    EXPECT_EQ(Tricks::Name(r, Lang::En), n.en);
    // Has to come before the switch to English below, while the language is still the one the test
    // started with.
    EXPECT_EQ(r.Name, n.ru) << "Russian is shown unless told otherwise";
    // A flight judged while English is shown carries its English name.
    Texts::Set(Lang::En);
    // Judged anew instead of reusing r, because r was evaluated before the language changed.
    EXPECT_EQ(Tricks::Evaluate(n.flip, n.twist, n.star, n.tuck, n.pike, n.layout).Name, n.en);
}

// Word order is what differs most: Russian puts the position after the direction, English puts it
// first, as in "Layout Double Back Flip".
INSTANTIATE_TEST_SUITE_P(
    Reference, TrickNamesByLanguage,
    ::testing::Values(
        Named{-300, 0, 0, 0.5f, 0, 0, "Сальто вперёд", "Front Flip"},
        Named{360, 0, 0, 0.2f, 0, 0.5f, "Сальто назад прогнувшись", "Layout Back Flip"},
        Named{-350, 0, 0, 0.1f, 0.3f, 0, "Сальто вперёд согнувшись", "Piked Front Flip"},
        Named{-720, 0, 0, 0.8f, 0, 0, "Двойное сальто вперёд", "Double Front Flip"},
        Named{700, 0, 0, 0.1f, 0, 0.9f, "Двойное сальто назад прогнувшись",
              "Layout Double Back Flip"},
        Named{-1080, 0, 0, 1.0f, 0, 0, "Тройное сальто вперёд", "Triple Front Flip"},
        Named{-1800, 0, 0, 1.0f, 0, 0, "5-кратное сальто вперёд", "5-fold Front Flip"},
        Named{360, 360, 0, 0, 0, 0.4f, "Фулл", "Full"},
        Named{360, 720, 0, 0, 0, 0.4f, "Дабл фулл", "Double Full"},
        Named{360, 1080, 0, 0, 0, 0.4f, "Трипл фулл", "Triple Full"},
        Named{-360, 180, 0, 0.3f, 0, 0, "Барани", "Barani"},
        Named{360, 180, 0, 0, 0, 0.4f, "Сальто назад прогнувшись с полувинтом",
              "Layout Back Flip with Half Twist"},
        Named{-360, 360, 0, 0.3f, 0, 0, "Сальто вперёд с винтом", "Front Flip with Full Twist"},
        Named{360, 540, 0, 0, 0, 0.4f, "Сальто назад прогнувшись с полутора винтами",
              "Layout Back Flip with 1.5 Twists"},
        Named{-720, 900, 0, 0.5f, 0, 0, "Двойное сальто вперёд с 2.5 винтами",
              "Double Front Flip with 2.5 Twists"},
        Named{-360, 0, 0.5f, 0.3f, 0, 0, "Сальто вперёд + звёздочка", "Front Flip + Star"},
        Named{0, 0, 0.3f, 0, 0, 0, "Звёздочка", "Star"},
        Named{0, 180, 0.3f, 0, 0, 0, "Звёздочка", "Star"},
        Named{0, 360, 0, 0, 0, 0, "Пируэт", "Pirouette"},
        Named{0, 360, 0.4f, 0, 0, 0, "Пируэт + звёздочка", "Pirouette + Star"},
        Named{0, 720, 0, 0, 0, 0, "Пируэт x2", "Pirouette x2"},
        Named{0, 900, 0, 0, 0, 0, "Пируэт x2", "Pirouette x2"},
        Named{-360, 0, 0, 0.3f, 0.3f, 0, "Сальто вперёд согнувшись", "Piked Front Flip"},
        Named{-360, 0, 0, 0.1f, 0, 0.1f, "Сальто вперёд", "Front Flip"}));

// Covers counts and combinations beyond the first table. With 900 degrees of twist, five half
// twists match none of the special names, so a single layout back somersault is spelled out with
// "2.5 Twists" and the star comes last. The prefix must differ from the other instantiation of
// this suite.
INSTANTIATE_TEST_SUITE_P(
    Composed, TrickNamesByLanguage,
    ::testing::Values(
        Named{290, 0, 0, 0, 0, 0, "Сальто назад", "Back Flip"},
        Named{650, 0, 0, 0, 0, 0, "Двойное сальто назад", "Double Back Flip"},
        Named{1440, 0, 0, 0, 0.5f, 0, "Четверное сальто назад согнувшись",
              "Piked Quadruple Back Flip"},
        Named{2160, 0, 0, 0, 0, 0, "6-кратное сальто назад", "6-fold Back Flip"},
        Named{360, 180, 0, 0.3f, 0, 0, "Сальто назад с полувинтом", "Back Flip with Half Twist"},
        Named{-360, 720, 0, 0.3f, 0, 0, "Сальто вперёд с двумя винтами",
              "Front Flip with 2 Twists"},
        Named{-360, 1080, 0, 0.3f, 0, 0, "Сальто вперёд с 3 винтами", "Front Flip with 3 Twists"},
        Named{360, 900, 0.4f, 0, 0, 0.4f, "Сальто назад прогнувшись с 2.5 винтами + звёздочка",
              "Layout Back Flip with 2.5 Twists + Star"},
        Named{360, 360, 0.4f, 0, 0, 0.4f, "Фулл + звёздочка", "Full + Star"},
        Named{-360, 180, 0.4f, 0.3f, 0, 0, "Барани + звёздочка", "Barani + Star"},
        Named{0, 1440, 0.4f, 0, 0, 0, "Пируэт x4 + звёздочка", "Pirouette x4 + Star"}));

}  // namespace
}  // namespace tw
