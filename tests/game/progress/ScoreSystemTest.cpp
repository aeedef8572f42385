/*
 * Plays sequences of scoring calls on a ScoreSystem and checks the resulting state, popup messages
 * and change notifications. The fixture subscribes to both events before a test body runs, so its
 * two vectors fill up as calls are made; tests clear them to isolate the call under study. Tricks
 * gather pending points at a growing multiplier, then a landing moves them into the total or a
 * fall discards them.
 */
#include "game/progress/ScoreSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/athlete/Tricks.h"

namespace tw {
namespace {

struct Message {
    std::string text;
    Color color;
    bool operator==(const Message&) const = default;
};

// GoogleTest uses this to print a message when a comparison fails; alpha is left out of the
// output.
std::ostream& operator<<(std::ostream& os, const Message& m) {
    return os << '"' << m.text << "\" (" << m.color.r << ", " << m.color.g << ", " << m.color.b
              << ")";
}

// The field order fixes the order of the braced values in the tests: {650, 0, 1, 4, ...} means
// total 650, nothing pending, multiplier 1, highest multiplier 4.
struct Snapshot {
    int total, pending, combo, maxCombo;
    std::string bestTrick;
    int bestTrickPoints;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Snap(const ScoreSystem& s) {
    return {s.Total(), s.Pending(), s.Combo(), s.MaxCombo(), s.BestTrick(), s.BestTrickPoints()};
}

// Records what the HUD would see: every popup, and the state each time Changed fires.
class ScoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        popupToken = score.Popup.Add([this](const std::string& t, Color c) {
            popups.push_back({t, c});
        });
        // The state is read inside the callback, so an event raised before the update was complete
        // would record stale values and fail the comparison.
        score.Changed.Add([this] { changes.push_back(Snap(score)); });
    }

    // Trick with the given base points, built the way the athlete builds them.
    static TrickResult Trick(int basePoints, std::string name = "Трюк") {
        TrickResult t;
        t.Flips = 1;
        t.BasePoints = basePoints;
        t.Name = std::move(name);
        return t;
    }

    ScoreSystem score;
    std::vector<Message> popups;
    std::vector<Snapshot> changes;
    Event<const std::string&, Color>::Token popupToken = 0;
};

TEST_F(ScoreFixture, NewAndResetStartTheSame) {
    const Snapshot start{0, 0, 1, 1, "", 0};
    EXPECT_EQ(Snap(score), start);

    // Moves every field off its start value: 300 + 200 + 50 for landing gives 550, the next trick
    // leaves 100 pending at x2, and the finish lifts the total to 850.
    score.AwardTrick(Trick(300));
    score.AwardTrick(Trick(100));
    score.Bank();
    score.AwardTrick(Trick(100));
    score.Finish();
    changes.clear();

    score.Reset();
    EXPECT_EQ(Snap(score), start);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], start);
}

TEST_F(ScoreFixture, ChainOfThreeTricksThenCleanLanding) {
    // The turn stops short at 300 but still counts as one forward somersault. The sums below rest
    // on its 100 points, hence the assertion first.
    TrickResult salto = Tricks::Evaluate(-300, 0, 0, 0.5f, 0, 0);
    ASSERT_EQ(salto.BasePoints, 100);
    for (int i = 0; i < 3; ++i) score.AwardTrick(salto);

    // Combo is the multiplier waiting for the next trick: three tricks were paid at x1, x2 and x3,
    // making 600, and a fourth would get x4.
    EXPECT_EQ(score.Pending(), 600);
    EXPECT_EQ(score.Total(), 0);
    EXPECT_EQ(score.Combo(), 4);
    const std::vector<Message> tricks{{"Сальто вперёд\n+100", ScoreSystem::Gold},
                                      {"Сальто вперёд\n+200  (x2)", ScoreSystem::Gold},
                                      {"Сальто вперёд\n+300  (x3)", ScoreSystem::Gold}};
    EXPECT_EQ(popups, tricks);

    popups.clear();
    score.Bank();
    // 600 pending plus the landing bonus of 50, which is not multiplied.
    EXPECT_EQ(popups, (std::vector<Message>{{"ЧИСТО!\n+650", ScoreSystem::Green}}));
    EXPECT_EQ(Snap(score), (Snapshot{650, 0, 1, 4, "Сальто вперёд", 300}));
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes.back(), Snap(score));
}

TEST_F(ScoreFixture, MultiplierClimbsToFiveAndStays) {
    const int expected[] = {1, 2, 3, 4, 5, 5};
    int before = 0;
    for (int m : expected) {
        EXPECT_EQ(score.Combo(), m);
        score.AwardTrick(Trick(100));
        // Pending only grows here, so the difference is what this trick alone earned: the fifth
        // goes from 1000 to 1500, and the sixth, capped at x5, to 2000.
        EXPECT_EQ(score.Pending() - before, 100 * m);
        before = score.Pending();
    }
    EXPECT_EQ(score.Combo(), ScoreSystem::MaxComboValue);
    EXPECT_EQ(score.MaxCombo(), 5);
    EXPECT_EQ(popups.back().text, "Трюк\n+500  (x5)");
}

TEST_F(ScoreFixture, ChangedSeesTheFinalStateOfEachCall) {
    score.AwardTrick(Trick(100));
    score.AwardSwing(1);
    // Resets the multiplier but keeps the 400 points, so the next trick's 200 is paid at x1 and
    // pending becomes 600.
    score.Sloppy("КРИВО!");
    score.AwardTrick(Trick(200));
    score.Bank();
    // Nothing is pending after the landing, so the state stays the same, yet the notification
    // still comes.
    score.Lose("УПАЛ!");
    score.Finish();
    score.Info("ОТЛИЧНО!", ScoreSystem::Green);

    // Info changes nothing and so raises nothing; every other call raises once, afterwards.
    const std::vector<Snapshot> expected{{0, 100, 2, 2, "Трюк", 100}, {0, 400, 2, 2, "Трюк", 100},
                                         {0, 400, 1, 2, "Трюк", 100}, {0, 600, 2, 2, "Трюк", 200},
                                         {650, 0, 1, 2, "Трюк", 200}, {650, 0, 1, 2, "Трюк", 200},
                                         {950, 0, 1, 2, "Трюк", 200}};
    EXPECT_EQ(changes, expected);
}

TEST_F(ScoreFixture, LoseShowsWhatWasLost) {
    score.Lose("ЗАКРУТИЛСЯ!");
    EXPECT_EQ(popups, (std::vector<Message>{{"ЗАКРУТИЛСЯ!", ScoreSystem::Red}}));
    EXPECT_EQ(changes.size(), 1u);

    score.AwardTrick(Trick(100));
    score.AwardTrick(Trick(200));
    score.AwardSwing(1);  // at x3: 450
    score.Bank();
    score.AwardTrick(Trick(350));
    ASSERT_EQ(score.Pending(), 350);
    popups.clear();

    score.Lose("ЗАКРУТИЛСЯ!");
    EXPECT_EQ(popups, (std::vector<Message>{{"ЗАКРУТИЛСЯ!\n-350", ScoreSystem::Red}}));
    EXPECT_EQ(score.Pending(), 0);
    EXPECT_EQ(score.Combo(), 1);
    // Banked points survive the fall; only the 350 not yet landed are gone.
    EXPECT_EQ(score.Total(), 100 + 400 + 450 + ScoreSystem::LandBonus);
    EXPECT_EQ(score.MaxCombo(), 3);
    EXPECT_EQ(score.BestTrick(), "Трюк");
    EXPECT_EQ(score.BestTrickPoints(), 400);
}

TEST_F(ScoreFixture, BankWithNothingPendingDoesNothing) {
    score.Bank();
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(score.Total(), 0);

    score.AwardTrick(Trick(100));
    score.Bank();
    changes.clear();
    popups.clear();
    score.Bank();  // a second landing must not pay the landing bonus again
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(score.Total(), 150);
}

TEST_F(ScoreFixture, SloppyBounceDropsTheComboKeepsThePoints) {
    // At x1 there is no combo to drop, so the message omits the line that says so.
    score.Sloppy("КРИВО!");
    EXPECT_EQ(popups, (std::vector<Message>{{"КРИВО!", ScoreSystem::Orange}}));
    EXPECT_EQ(score.Combo(), 1);

    score.AwardTrick(Trick(100));
    score.AwardTrick(Trick(100));
    ASSERT_EQ(score.Combo(), 3);
    popups.clear();
    score.Sloppy("КРИВО!");
    EXPECT_EQ(popups, (std::vector<Message>{{"КРИВО!\nкомбо сброшено", ScoreSystem::Orange}}));
    EXPECT_EQ(score.Combo(), 1);
    EXPECT_EQ(score.MaxCombo(), 3);
    EXPECT_EQ(score.Pending(), 300);

    score.AwardTrick(Trick(100));
    EXPECT_EQ(popups.back().text, "Трюк\n+100") << "the next trick starts again at x1";
}

TEST_F(ScoreFixture, BestTrickCountsTheMultiplierAndKeepsTheEarlierOnTies) {
    score.AwardTrick(Trick(200, "Первый"));
    // Puts the multiplier back to x1, so the next 200 is an exact tie, but leaves the best trick
    // in place.
    score.Lose("СБРОС");
    score.AwardTrick(Trick(200, "Равный"));
    score.AwardTrick(Trick(100, "Равный с множителем"));  // x2 = 200
    EXPECT_EQ(score.BestTrick(), "Первый");
    EXPECT_EQ(score.BestTrickPoints(), 200);

    score.AwardTrick(Trick(70, "Лучший"));  // x3 = 210
    EXPECT_EQ(score.BestTrick(), "Лучший");
    EXPECT_EQ(score.BestTrickPoints(), 210);
}

TEST_F(ScoreFixture, GiantSwingsScoreWithoutRaisingTheCombo) {
    // Pays 150 at x1 and leaves the multiplier alone, so the trick after it is still paid at x1.
    score.AwardSwing(1);
    score.AwardTrick(Trick(100));
    // The number passed only appears in the message. The pay is 150 times the multiplier, now x2,
    // so the second and third swings both earn 300.
    score.AwardSwing(2);
    score.AwardSwing(3);
    const std::vector<Message> expected{{"СОЛНЫШКО!\n+150", ScoreSystem::Blue},
                                        {"Трюк\n+100", ScoreSystem::Gold},
                                        {"СОЛНЫШКО x2!\n+300", ScoreSystem::Blue},
                                        {"СОЛНЫШКО x3!\n+300", ScoreSystem::Blue}};
    EXPECT_EQ(popups, expected);
    EXPECT_EQ(score.Combo(), 2);
    EXPECT_EQ(score.Pending(), 850);
    EXPECT_EQ(score.BestTrick(), "Трюк") << "swings are not tricks";
}

TEST_F(ScoreFixture, FinishAddsItsBonusAndLeavesPendingAlone) {
    score.AwardTrick(Trick(100));
    popups.clear();
    // The 300 goes straight into the total, unmultiplied although the combo is at x2.
    score.Finish();
    EXPECT_EQ(popups, (std::vector<Message>{{"ФИНИШ!\n+300", ScoreSystem::Green}}));
    EXPECT_EQ(score.Total(), ScoreSystem::FinishBonus);
    EXPECT_EQ(score.Pending(), 100);
    EXPECT_EQ(score.Combo(), 2);
}

TEST_F(ScoreFixture, InfoOnlyShowsAMessage) {
    score.AwardTrick(Trick(100));
    Snapshot before = Snap(score);
    changes.clear();
    popups.clear();
    score.Info("ОТЛИЧНО!", ScoreSystem::Green);
    EXPECT_EQ(popups, (std::vector<Message>{{"ОТЛИЧНО!", ScoreSystem::Green}}));
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(Snap(score), before);
}

TEST_F(ScoreFixture, FlightThatIsNoTrickIsIgnored) {
    score.AwardTrick(Tricks::Evaluate(0, 180, 0, 0, 0, 0));
    // This one has a flip but no points, so zero points alone is enough to be ignored. The
    // multiplier must not move either, or the next real trick would be overpaid.
    score.AwardTrick(Trick(0));
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(Snap(score), (Snapshot{0, 0, 1, 1, "", 0}));
}

TEST_F(ScoreFixture, ScoringIsTheSameWithoutAnyoneListening) {
    // Ends at 1550: 100 + 300 + 600 + 200 and the landing bonus bank 1250, the following trick is
    // lost, and the finish adds 300.
    auto play = [](ScoreSystem& s) {
        s.AwardTrick(Trick(100, "А"));
        s.AwardSwing(2);
        s.AwardTrick(Trick(300, "Б"));
        s.Sloppy("КРИВО!");
        s.AwardTrick(Trick(200, "В"));
        s.Bank();
        s.AwardTrick(Trick(100, "Г"));
        s.Lose("СЕТКА!");
        s.Finish();
    };

    ScoreSystem silent;
    std::vector<Snapshot> silentChanges;
    silent.Changed.Add([&] { silentChanges.push_back(Snap(silent)); });
    play(silent);
    play(score);

    EXPECT_EQ(Snap(silent), Snap(score));
    EXPECT_EQ(silentChanges, changes);
    EXPECT_EQ(popups.size(), 9u);
}

TEST_F(ScoreFixture, ListenersJoiningOrLeavingMidRunSeeOnlyTheirMessages) {
    // The first two popups now reach nobody, while the multiplier still climbs to x3.
    score.Popup.Remove(popupToken);
    score.AwardTrick(Trick(100));
    score.AwardTrick(Trick(100));
    EXPECT_TRUE(popups.empty());

    std::vector<Message> late;
    auto token = score.Popup.Add([&](const std::string& t, Color c) { late.push_back({t, c}); });
    score.AwardTrick(Trick(100));
    EXPECT_EQ(late, (std::vector<Message>{{"Трюк\n+300  (x3)", ScoreSystem::Gold}}));

    score.Popup.Remove(token);
    score.Bank();
    EXPECT_EQ(late.size(), 1u);
    EXPECT_EQ(score.Total(), 650);
}

}  // namespace
}  // namespace tw
