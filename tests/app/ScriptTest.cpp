// Input scripts as the command line plays them, and the report of what the run did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Script.h"
#include "app/ScriptReport.h"
#include "game/core/GameInput.h"
#include "game/run/GameManager.h"
#include "game/world/Level.h"
#include "tests/support/ScenarioFixture.h"

namespace tw {
namespace {

// Plays text, one frame per entry of times, and says after each frame's Tick whether c is held.
std::vector<bool> HeldAfterEachFrame(const std::string& text, Ctl c,
                                     const std::vector<double>& times) {
    GameInput::Reset();
    ScriptParse parsed = ParseScript(text);
    EXPECT_EQ(parsed.Error, "");
    ScriptPlayer player(std::move(parsed.Steps));
    std::vector<bool> held;
    for (double t : times) {
        player.Feed(t);
        GameInput::Tick();
        held.push_back(GameInput::Player.Get(c));
    }
    GameInput::Reset();
    return held;
}

TEST(ScriptPlayerTest, HoldsLastUntilReleasedAndPressesOneFrame) {
    const std::vector<double> t = {0, 0.1, 0.2, 0.3};
    using V = std::vector<bool>;
    EXPECT_EQ(HeldAfterEachFrame("0.1 press tuck", Ctl::Tuck, t), (V{false, true, false, false}));
    EXPECT_EQ(HeldAfterEachFrame("0 hold arch\n0.2 release arch", Ctl::Arch, t),
              (V{true, true, false, false}));
    // A hold in the same frame as a press keeps the control down; a press while held is no
    // new press and does not end the hold.
    EXPECT_EQ(HeldAfterEachFrame("0 press tuck\n0 hold tuck\n0.3 release tuck", Ctl::Tuck, t),
              (V{true, true, true, false}));
    EXPECT_EQ(HeldAfterEachFrame("0 hold grab\n0.1 press grab\n0.3 release grab", Ctl::Grab, t),
              (V{true, true, true, false}));
}

class ScriptReportTest : public ScenarioFixture {};

// Every crash is noted, one for each: also the second crash of an athlete that a respawn
// brought back on the same objects.
TEST_F(ScriptReportTest, NotesEveryCrash) {
    ScriptReport report;
    NewLevel(Vec3(0, 3, 0));
    Block(-20, 8, 0, SurfaceKind::Water);
    Block(10, 14, 1);
    PlayerController* first = Start(true);
    Run(1.0f);  // into the water
    ASSERT_EQ(report.Crashes(), std::vector<std::string>{"ПЛЮХ!"});
    // Respawned on the platform, then reset back over the water.
    CurrentLevel()->Checkpoint = Vec3(12, 1, 0);
    Run(2.0f);
    ASSERT_EQ(Player()->State(), PlayerState::Standing);
    Press(Ctl::Reset);
    Run(1.6f);
    EXPECT_EQ(Player()->State(), PlayerState::Crashed);
    EXPECT_EQ(Player(), first);
    EXPECT_EQ(Player()->Respawns(), 2);
    EXPECT_EQ(report.Crashes(), (std::vector<std::string>{"ПЛЮХ!", "ПЛЮХ!"}));
}

}  // namespace
}  // namespace tw
