// The ghost as the player sees it: the lead beside the score while racing the best run, the
// results' comparison, and the sent-run button, at every screen shape without overlaps.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Script.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/athlete/GhostVisual.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"
#include "tests/support/GameSession.h"
#include "tests/support/LayoutCheck.h"

namespace tw {
namespace {

struct Shape {
    const char* name;
    int w, h;
    int notch;
    bool picture;
};

class GhostLook : public ::testing::TestWithParam<Shape> {
protected:
    void TearDown() override { Screen::Safe = {}; }
};

// Plays track 0's script from a fresh start until `until` holds (or 30 s have gone).
template <class Pred>
void PlayTrack0(GameSession& s, ScriptPlayer& script, double& start, Pred until) {
    for (int i = 0; i < 60 * 30 && !until(); ++i) {
        script.Feed(Time::GameTime - start);
        s.Frame();
    }
}

TEST_P(GhostLook, TheLeadAndTheComparisonReadCleanly) {
    const Shape sh = GetParam();
    GameSession s(sh.w, sh.h, sh.picture);
    if (sh.notch > 0)
        Screen::Safe = {static_cast<float>(sh.notch), 0, static_cast<float>(sh.w - 2 * sh.notch),
                        static_cast<float>(sh.h)};
    const std::string dir = std::string(TW_BINARY_DIR) + "/ghost-look/";
    std::filesystem::create_directories(dir);
    std::string report;
    auto look = [&](const std::string& state) {
        for (const LayoutProblem& p : CheckLayout()) report += state + ": " + p.What + "\n";
        if (sh.picture) {
            EXPECT_TRUE(s.Screenshot(dir + state + "_" + sh.name + ".png"));
        }
    };
    // The first finish sets the record; the second run races it.
    auto begin = [&](ScriptPlayer& script, double& start) {
        s.Game().StartMap(0);
        s.Frame();
        script = TrackScript(0);
        start = Time::GameTime;
    };
    ScriptPlayer script;
    double start = 0;
    auto results = [&] { return s.Game().State == GameState::Results; };
    begin(script, start);
    PlayTrack0(s, script, start, results);
    ASSERT_EQ(s.Game().State, GameState::Results);
    begin(script, start);
    PlayTrack0(s, script, start, [&] { return Time::GameTime - start > 5.5; });
    ASSERT_TRUE(s.Game().GhostFigure()->Visible());
    ASSERT_TRUE(s.Game().GhostLead());
    const Text* score = nullptr;
    std::vector<Text*> texts;
    s.UI().Screen("HUD")->GetObject()->GetAllInChildren<Text>(texts);
    for (const Text* t : texts)
        if (t->GetText().rfind("ОЧКИ: ", 0) == 0) score = t;
    ASSERT_TRUE(score);
    EXPECT_NE(score->GetText().find("</size>"), std::string::npos) << score->GetText();
    look("hud_ghost");
    PlayTrack0(s, script, start, results);
    ASSERT_EQ(s.Game().State, GameState::Results);
    s.Frames(90);
    EXPECT_EQ(s.Game().GhostResult(), "Призрак: 950 — вровень");
    look("results_ghost");
    s.Click(GameSession::Find(s.UI().Screen("Results"), "ПОДЕЛИТЬСЯ"));
    s.Frames(6, 0.1f);
    look("results_shared");
    bool sent = false;
    for (const auto& e : std::filesystem::directory_iterator(s.DataDir()))
        sent = sent || e.path().filename().string().rfind("run_0_", 0) == 0;
    EXPECT_TRUE(sent) << "the sent run is in the data folder";
    EXPECT_TRUE(report.empty()) << sh.name << "\n" << report;
}

INSTANTIATE_TEST_SUITE_P(Shapes, GhostLook,
                         // true draws every frame and keeps pictures (about 100 s a shape under
                         // software GL): for a person to look at, not for every run of the suite.
                         ::testing::Values(Shape{"1280x720", 1280, 720, 0, false},
                                           Shape{"2340x1080_notch", 2340, 1080, 90, false},
                                           Shape{"1024x768", 1024, 768, 0, false},
                                           Shape{"1280x1024", 1280, 1024, 0, false},
                                           Shape{"2560x1080", 2560, 1080, 0, false},
                                           Shape{"1000x1000", 1000, 1000, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw
