#include "game/progress/Tutorial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/platform/Prefs.h"
#include "engine/platform/Time.h"
#include "game/athlete/PlayerController.h"
#include "game/core/GameInput.h"
#include "game/core/MapInfo.h"
#include "game/progress/SaveData.h"
#include "game/run/GameManager.h"
#include "game/world/Level.h"
#include "game/world/Trampoline.h"
#include "tests/support/ScenarioFixture.h"

namespace tw {
namespace {

using Goal = Tutorial::Goal;

class TutorialScenario : public ScenarioFixture {
protected:
    TutorialScenario() {
        tut = Manager().Tut;
        shownToken = tut->StepShown.Add(
            [this](int i, int total, const std::string& text, std::optional<Ctl> h) {
                Shown.push_back({i, total, text, h});
            });
        doneToken = tut->StepDone.Add([this](int i) { Done.push_back(i); });
        hiddenToken = tut->Hidden.Add([this] { ++Hides; });
    }
    ~TutorialScenario() override {
        tut->StepShown.Remove(shownToken);
        tut->StepDone.Remove(doneToken);
        tut->Hidden.Remove(hiddenToken);
    }

    struct ShownStep {
        int Index, Total;
        std::string Text;
        std::optional<Ctl> Highlight;
    };

    // What a player does for the lesson on screen: the controls for one frame.
    void Coach() {
        PlayerController* p = Player();
        if (!p) return;
        const int step = tut->CurrentStep();
        const bool air = p->State() == PlayerState::Airborne;
        const float vy = p->ComVelocity().y;
        const float flip = p->FlipProgress();
        auto set = [](Ctl c, bool on) { GameInput::UiPress(c, on); };
        for (int c = 0; c < 5; ++c) set(static_cast<Ctl>(c), false);
        if (tut->AdvancePending() || !tut->Active()) {
            if (step == 6) set(Ctl::Straight, true);
            return;
        }
        switch (Tutorial::Steps()[step].Goal) {
            case Goal::Bounce:
                if (p->State() == PlayerState::Standing) set(Ctl::Tuck, true);
                break;
            case Goal::BoostBounce:
            case Goal::Finish:
                set(Ctl::Straight, air && vy < 0);
                break;
            case Goal::FlipForward:
                // Tucked from the top of the flight until nearly round, then open.
                set(Ctl::Tuck, air && flip > -250.0f && flightUp);
                break;
            case Goal::FlipBack:
                set(Ctl::Arch, air && flip < 250.0f && flightUp);
                break;
            case Goal::Twist:
                set(Ctl::Twist, air && vy > 0);
                break;
            case Goal::Star:
                set(Ctl::Grab, air);
                break;
        }
        if (air && vy > 0) flightUp = true;
        if (!air) flightUp = false;
    }

    Trampoline* CurrentTrackTramp() const {
        Level* l = Manager().CurrentLevel;
        return l ? l->TutorialTramp.Get() : nullptr;
    }
    Level* CurrentLevel() const { return Manager().CurrentLevel; }

    bool RunCoached(const std::function<bool()>& until, float seconds) {
        return RunUntil(
            [&] {
                Coach();
                return until();
            },
            seconds);
    }

    Tutorial* tut = nullptr;
    std::vector<ShownStep> Shown;
    std::vector<int> Done;
    int Hides = 0;
    bool flightUp = false;
    int shownToken = 0, doneToken = 0, hiddenToken = 0;
};

TrickResult Trick(int flips, bool back, int halfTwists, bool star = false) {
    TrickResult t;
    t.Flips = flips;
    t.Back = back;
    t.HalfTwists = halfTwists;
    t.Star = star;
    t.BasePoints = 100;
    t.Name = "test";
    return t;
}

TEST_F(TutorialScenario, EveryLessonPlayedThroughLandsOnTheFinish) {
    // A first "play" from the menu leads to the tutorial track and its first lesson.
    ASSERT_FALSE(SaveData::TutorialDone());
    Manager().Play();
    ASSERT_EQ(Manager().MapIndex, MapInfo::TutorialIndex);
    ASSERT_EQ(Manager().State, GameState::Playing);
    ASSERT_TRUE(tut->Active());
    Trampoline* tramp = CurrentTrackTramp();
    ASSERT_NE(tramp, nullptr);
    ASSERT_TRUE(tramp->CenterPull);

    ASSERT_TRUE(RunCoached([&] { return Manager().Finished(); }, 60));

    // Each lesson appeared once, in order, and all but the finish were praised.
    ASSERT_EQ(Shown.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(Shown[i].Index, i);
        EXPECT_EQ(Shown[i].Total, 7);
        EXPECT_EQ(Shown[i].Text, Tutorial::Steps()[i].Text);
        EXPECT_EQ(Shown[i].Highlight, Tutorial::Steps()[i].Highlight);
    }
    EXPECT_EQ(Done, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(std::count(Popups.begin(), Popups.end(), "ОТЛИЧНО!"), 6);
    // The arch lesson's back somersault is the plain one the lesson names.
    EXPECT_EQ(Tricks, (std::vector<std::string>{"Сальто вперёд", "Сальто назад", "Пируэт x2",
                                                "Звёздочка"}));

    // The last lesson threw him from the centring trampoline onto the flag's platform.
    EXPECT_FALSE(tramp->CenterPull);
    EXPECT_FLOAT_EQ(tramp->TargetX, CurrentLevel()->TutorialFinishX);
    EXPECT_FLOAT_EQ(tramp->TargetRise, 0.6f);
    RunCoached([] { return false; }, 0.5f);
    EXPECT_EQ(Player()->State(), PlayerState::Standing);
    EXPECT_GT(Player()->FeetPos().x, 10.5f);
    EXPECT_LT(Player()->FeetPos().x, 15.0f);
    EXPECT_NEAR(Player()->FeetPos().y, 1.2f, 0.1f);

    // Finishing ends the lessons, hides the box, and is remembered on disk.
    EXPECT_FALSE(tut->Active());
    EXPECT_GE(Hides, 1);
    Prefs::Reload();
    EXPECT_TRUE(SaveData::TutorialDone());
}

TEST_F(TutorialScenario, WithoutTheLastLessonTheTrampolineKeepsHimOnTheBed) {
    // The centring trampoline alone never reaches the finish: the lessons are the way out.
    Manager().StartMap(MapInfo::TutorialIndex);
    tut->Stop();
    Run(0.1f);
    Press(Ctl::Tuck);
    Run(20);
    EXPECT_FALSE(Manager().Finished());
    EXPECT_NEAR(Player()->Com().x, 5.0f, 1.0f);
}

TEST_F(TutorialScenario, SkippingMarksItDoneAndLeavesForTrackSelection) {
    Manager().StartMap(MapInfo::TutorialIndex);
    ASSERT_TRUE(tut->Active());
    Manager().SkipTutorial();
    EXPECT_EQ(Manager().State, GameState::MapSelect);
    EXPECT_FALSE(tut->Active());
    EXPECT_GE(Hides, 1);
    Prefs::Reload();
    EXPECT_TRUE(SaveData::TutorialDone());
    // From now on "play" leads to track selection.
    Manager().GoToMenu();
    Manager().Play();
    EXPECT_EQ(Manager().State, GameState::MapSelect);
}

TEST_F(TutorialScenario, GoalsCountOnlyForTheirOwnLessonAndAfterThePause) {
    Manager().StartMap(MapInfo::TutorialIndex);
    auto& bounced = PlayerController::Bounced;
    auto& trick = PlayerController::TrickDone;

    // A boosted bounce on the first lesson completes it only; the second needs its own.
    bounced.Invoke(true);
    bounced.Invoke(true);
    EXPECT_EQ(Done, (std::vector<int>{0}));
    EXPECT_TRUE(tut->AdvancePending());
    EXPECT_EQ(tut->CurrentText(), "<color=#B0FC0D>ОТЛИЧНО!</color>");
    EXPECT_EQ(tut->CurrentHighlight(), std::nullopt);
    Run(1.0f);
    EXPECT_EQ(tut->CurrentStep(), 0);
    Run(0.15f);
    ASSERT_EQ(tut->CurrentStep(), 1);
    EXPECT_EQ(tut->CurrentHighlight(), Ctl::Straight);
    bounced.Invoke(false);
    EXPECT_EQ(Done.size(), 1u);
    bounced.Invoke(true);
    EXPECT_EQ(Done, (std::vector<int>{0, 1}));
    Run(1.15f);

    // A backward somersault is not the forward one.
    ASSERT_EQ(tut->CurrentStep(), 2);
    trick.Invoke(Trick(1, true, 0));
    trick.Invoke(Trick(0, false, 2));
    EXPECT_EQ(Done.size(), 2u);
    trick.Invoke(Trick(1, false, 0));
    EXPECT_EQ(Done.size(), 3u);
    Run(1.15f);

    // A back somersault with a full twist on the backward lesson completes that one only.
    ASSERT_EQ(tut->CurrentStep(), 3);
    trick.Invoke(Trick(1, true, 2));
    EXPECT_EQ(Done, (std::vector<int>{0, 1, 2, 3}));
    Run(1.15f);
    ASSERT_EQ(tut->CurrentStep(), 4);
    trick.Invoke(Trick(0, false, 1));  // half a twist is not enough
    EXPECT_EQ(Done.size(), 4u);
    trick.Invoke(Trick(1, true, 2));
    EXPECT_EQ(Done.size(), 5u);
    Run(1.15f);

    ASSERT_EQ(tut->CurrentStep(), 5);
    bounced.Invoke(true);
    trick.Invoke(Trick(2, false, 4));
    EXPECT_EQ(Done.size(), 5u);
    trick.Invoke(Trick(0, false, 0, true));
    EXPECT_EQ(Done.size(), 6u);
    Run(1.15f);

    // The finish lesson has no trigger of its own.
    ASSERT_EQ(tut->CurrentStep(), 6);
    bounced.Invoke(true);
    trick.Invoke(Trick(1, false, 2, true));
    EXPECT_EQ(Done.size(), 6u);
    EXPECT_TRUE(tut->Active());
}

TEST_F(TutorialScenario, LeavingOrRestartingTheTrackStartsTheLessonsOver) {
    Manager().StartMap(MapInfo::TutorialIndex);
    PlayerController::Bounced.Invoke(false);
    Run(1.2f);
    ASSERT_EQ(tut->CurrentStep(), 1);

    Manager().Restart();
    EXPECT_TRUE(tut->Active());
    EXPECT_EQ(tut->CurrentStep(), 0);

    Manager().StartMap(0);
    EXPECT_FALSE(tut->Active());
    PlayerController::Bounced.Invoke(false);
    EXPECT_EQ(Done, (std::vector<int>{0}));

    // A level that is not the tutorial track ends lessons begun by hand on the next frame.
    tut->Begin();
    Step();
    EXPECT_FALSE(tut->Active());
}

}  // namespace
}  // namespace tw
