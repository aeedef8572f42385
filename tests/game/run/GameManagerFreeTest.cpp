// Free mode in the run flow: its course follows the current athlete, and no way out of a free
// run loses a best.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/core/MapInfo.h"
#include "game/progress/SaveData.h"
#include "game/run/GameManager.h"
#include "game/world/FreeRunner.h"
#include "game/world/Level.h"
#include "tests/support/ScenarioFixture.h"

namespace tw {
namespace {

class GameManagerFreeTest : public ScenarioFixture {
protected:
    /// A free run with this many somersaults, each banked by a clean landing: 100 + 50 each.
    void FreeRunScoring(int landings) {
        Manager().StartMap(MapInfo::FreeIndex);
        Step();
        TrickResult salto;
        salto.Flips = 1;
        salto.BasePoints = 100;
        salto.Name = "Сальто вперёд";
        for (int i = 0; i < landings; ++i) {
            Manager().Score.AwardTrick(salto);
            Manager().Score.Bank();
        }
    }
};

TEST_F(GameManagerFreeTest, TheCourseFollowsWhicheverAthleteIsCurrent) {
    GameManager& gm = Manager();
    gm.StartMap(MapInfo::FreeIndex);
    ASSERT_NE(gm.CurrentLevel, nullptr);
    FreeRunner* runner = gm.CurrentLevel->Get<FreeRunner>();
    ASSERT_NE(runner, nullptr);
    Step();
    EXPECT_EQ(runner->ChunkCount(), 4) << "grown on the first frame from the athlete at the start";
    EXPECT_GE(runner->FarthestX(), 56);
    // A fall: the respawned athlete is followed as the first one was.
    gm.Player->Crash("УПАЛ!");
    const Life life = CurrentLife();
    ASSERT_TRUE(RunUntil([&] { return Respawned(life); }, 2));
    Step(2);
    EXPECT_GE(runner->FarthestX(), gm.Player->Com().x + FreeRunner::Ahead);
    // Back at the menu the streamer goes with its level.
    gm.GoToMenu();
    EXPECT_TRUE(loop.GetScene().FindAll<FreeRunner>().empty());
}

TEST_F(GameManagerFreeTest, EveryWayOutOfAFreeRunKeepsItsBest) {
    struct Way {
        const char* name;
        std::function<void(GameManager&)> leave;
    };
    const Way ways[] = {
        {"leave from the pause menu",
         [](GameManager& gm) {
             gm.Pause();
             gm.LeaveRun();
         }},
        {"leave without pausing", [](GameManager& gm) { gm.LeaveRun(); }},
        {"restart", [](GameManager& gm) { gm.Restart(); }},
        {"another track", [](GameManager& gm) { gm.StartMap(0); }},
        {"to the menu", [](GameManager& gm) { gm.GoToMenu(); }},
        {"to the background (paused)", [](GameManager& gm) { gm.Pause(); }},
    };
    int best = 0;
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        FreeRunScoring(3 + best / 150);
        const int total = Manager().Score.Total();
        ASSERT_GT(total, best);
        w.leave(Manager());
        EXPECT_EQ(SaveData::FreeBest(), total);
        best = total;
        // A lower free run leaves the best alone, whichever way it ends.
        FreeRunScoring(1);
        w.leave(Manager());
        EXPECT_EQ(SaveData::FreeBest(), best);
    }
    // A campaign run never writes it, however high it scores.
    Manager().StartMap(0);
    TrickResult salto;
    salto.BasePoints = 100;
    for (int i = 0; i < 100; ++i) {
        Manager().Score.AwardTrick(salto);
        Manager().Score.Bank();
    }
    ASSERT_GT(Manager().Score.Total(), best);
    Manager().LeaveRun();
    EXPECT_EQ(SaveData::FreeBest(), best);
    EXPECT_EQ(Manager().State, GameState::MapSelect);
}

TEST_F(GameManagerFreeTest, QuittingDuringAFreeRunKeepsItsBest) {
    FreeRunScoring(4);
    ASSERT_EQ(Manager().Score.Total(), 600);
    loop.GetScene().DestroyImmediate(Manager().GetObject());
    EXPECT_EQ(SaveData::FreeBest(), 600);
}

}  // namespace
}  // namespace tw
