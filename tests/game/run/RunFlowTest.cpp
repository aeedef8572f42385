// The run on the circus track (6): after a net touch nothing counts until the respawn, and
// after the finish nothing brings the athlete back into play or scores.
#include <gtest/gtest.h>

#include "engine/physics/RigidBody.h"
#include "game/core/GameState.h"
#include "game/progress/ScoreSystem.h"
#include "game/run/GameManager.h"
#include "game/world/Level.h"
#include "tests/support/ScenarioFixture.h"

namespace tw {
namespace {

class RunFlowTest : public ScenarioFixture {
protected:
    /// Throws the athlete: every body gets this velocity.
    void Throw(Vec3 v) {
        for (RigidBody* rb : Player()->Parts()) {
            rb->SetVelocity(v);
            rb->SetAngularVelocity(Vec3(0));
        }
    }
    /// Starts track 6 with the athlete dropped on top of the finish pedestal.
    void FinishOnTrack6() {
        Track(6);
        CurrentLevel()->Checkpoint = Vec3(33, 7.0f, 0);
        Start(true);
        ASSERT_TRUE(RunUntil([&] { return Manager().Finished(); }, 3));
        ASSERT_TRUE(Player()->Locked);
    }
    bool RunUntilResults(float maxSeconds) {
        return RunUntil([&] { return Manager().State == GameState::Results; }, maxSeconds);
    }
};

// Dropped between the pedestals, the athlete touches the net and, while the respawn is
// pending, hits a pedestal head or torso first: carried there by the bounce off the net, or
// thrown at the wall of the pedestal behind it.
TEST_F(RunFlowTest, AfterANetTouchNothingCountsUntilTheRespawn) {
    for (bool thrown : {false, true}) {
        SCOPED_TRACE(thrown ? "thrown at the pedestal" : "carried by the bounce");
        Track(6);
        CurrentLevel()->Checkpoint = Vec3(13.6f, 4, 0);
        Start(true);
        Manager().Crashes = 0;
        Popups.clear();
        Throw(Vec3(thrown ? 0 : 1, 0, 0));
        PlayerController* netted = Player();
        const Life life = CurrentLife();
        if (thrown) {
            ASSERT_TRUE(RunUntil([&] { return Manager().RespawnTimer() > 0; }, 2));
            Throw(Vec3(-7, 2, 0));
        }
        bool hitAfterNet = false;
        ASSERT_TRUE(RunUntil(
            [&] {
                if (Respawned(life)) return true;
                hitAfterNet = hitAfterNet || (Manager().RespawnTimer() > 0 &&
                                              netted->State() == PlayerState::Crashed);
                return false;
            },
            4));
        EXPECT_TRUE(hitAfterNet) << "the scenario no longer reaches the pedestal after the net";
        EXPECT_EQ(Popups, std::vector<std::string>{"СЕТКА!"});
        EXPECT_EQ(Manager().Crashes, 0);
        EXPECT_EQ(Manager().State, GameState::Playing);

        // The respawned athlete is in play again: its crash counts.
        ASSERT_NE(Player()->Score, nullptr);
        EXPECT_FALSE(Player()->Locked);
        Player()->Crash("ОЙ!");
        EXPECT_EQ(Manager().Crashes, 1);
        EXPECT_EQ(Popups.back(), "ОЙ!");
        Run(2.0f);  // its own respawn
    }
}

// Knocked off the finish deck into the net in the wait before the results (moved out over the
// net here, as fast as the slow motion allows no fall): no net popup, no respawn onto the deck,
// and a twist jump behind the results scores nothing.
TEST_F(RunFlowTest, AfterTheFinishTheNetBringsNothingBackAndNothingScores) {
    FinishOnTrack6();
    const int total = Score().Total();
    const size_t popups = Popups.size();
    PlayerController* finished = Player();
    const Life life = CurrentLife();
    for (RigidBody* rb : finished->Parts()) rb->SetPosition(rb->Position() + Vec3(6, -4.2f, 0));
    Throw(Vec3(0, -2, 0));
    ASSERT_TRUE(RunUntilResults(3));
    // Behind the results, a twist jump from wherever the athlete is now.
    Run(0.5f);
    Press(Ctl::Twist);
    Hold(Ctl::Twist);
    Run(0.6f);
    Release(Ctl::Twist);
    Run(2.0f);
    EXPECT_FALSE(Respawned(life));
    EXPECT_EQ(Score().Total(), total);
    EXPECT_EQ(Score().Pending(), 0);
    EXPECT_EQ(std::vector<std::string>(Popups.begin() + popups, Popups.end()),
              std::vector<std::string>{});
    EXPECT_TRUE(Tricks.empty());
}

// A crash in the wait before the results still counts and respawns the athlete, but the
// athlete that comes back is locked: a jump press does nothing and the results come.
TEST_F(RunFlowTest, AnAthleteRespawnedBeforeTheResultsIsLocked) {
    FinishOnTrack6();
    const int total = Score().Total();
    PlayerController* finished = Player();
    const Life life = CurrentLife();
    finished->Crash("ОЙ!");
    EXPECT_EQ(Manager().Crashes, 1);
    ASSERT_TRUE(RunUntil([&] { return Respawned(life); }, 1.7f));
    PlayerController* back = Player();
    EXPECT_TRUE(back->Locked);
    EXPECT_EQ(back->Score, nullptr);
    Run(0.05f);
    Press(Ctl::Twist);
    Hold(Ctl::Twist);
    Run(0.1f);
    EXPECT_EQ(back->State(), PlayerState::Standing);
    ASSERT_TRUE(RunUntilResults(2));
    Release(Ctl::Twist);
    EXPECT_EQ(Score().Total(), total);
    EXPECT_TRUE(Tricks.empty());
}

}  // namespace
}  // namespace tw
