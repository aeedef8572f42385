// The HUD's floating texts and lit controls stay readable: a mission toast finds a place
// where it covers no text on any screen, and the lime looks of a hold control keep its
// labels legible.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GameInput.h"
#include "game/core/MapInfo.h"
#include "game/progress/Missions.h"
#include "game/progress/SaveData.h"
#include "game/progress/Tutorial.h"
#include "game/run/GameManager.h"
#include "game/ui/HoldButton.h"
#include "game/ui/UIManager.h"
#include "tests/support/GameSession.h"
#include "tests/support/LayoutCheck.h"

namespace tw {
namespace {

// Puts a new game session on one screen at a time, raises the toast and the notice there, and
// reads the layout check after every frame, keeping the problems that name either of them. A
// second test does the same while a dialog opens under a toast already showing. The last one works
// on colours: it blends the tuck control and its labels over black and white and keeps the lowest
// contrast met, so one bad moment of the pulse is enough to fail.
struct Screenful {
    const char* name;
    std::function<void(GameSession&)> show;
    // The HUD always leaves the toast a place; a crowded dialog may make it wait its turn.
    bool room = false;
};

const Screenful Screens[] = {
    {"menu", [](GameSession& s) { s.Game().GoToMenu(); }},
    {"help",
     [](GameSession& s) {
         s.Game().GoToMenu();
         s.UI().ShowHelp();
     }},
    {"settings",
     [](GameSession& s) {
         s.Game().GoToMenu();
         s.UI().ShowSettings();
     }},
    {"play", [](GameSession& s) { s.Game().StartMap(0); }, true},
    {"pause",
     [](GameSession& s) {
         s.Game().StartMap(0);
         s.Game().Pause();
     }},
    {"tutorial's last step",
     [](GameSession& s) {
         s.Game().StartMap(MapInfo::TutorialIndex);
         const auto& st = Tutorial::Steps()[6];
         // Index 6 picks the text and the highlight from the same entry, and the step is shown
         // directly, without playing the ones before it.
         s.UI().ShowTutorialStep(6, Tutorial::StepCount, st.Text, st.Highlight);
     },
     true},
    {"results",
     [](GameSession& s) {
         s.UI().ShowResults(MapInfo::All()[2], 2350, 2, 2350, true, true, 1, "Двойное сальто");
     }},
};

// Runs the whole layout check again on each call. A problem that names both the toast and the
// notice is listed under both, which does no harm as callers test only for an empty result.
std::string ProblemsWith(const std::string& what) {
    std::string out;
    for (const LayoutProblem& p : CheckLayout())
        if (p.What.find(what) != std::string::npos) out += "  " + p.What + "\n";
    return out;
}

class ToastPlace : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ToastPlace, TheToastAndTheNoticeCoverNoTextOnAnyScreen) {
    const auto [w, h] = GetParam();
    for (const Screenful& sc : Screens) {
        // A new session for each entry, so no dialog or toast is carried from one screen to the
        // next.
        GameSession s(w, h);
        SaveData::SetTutorialDone(true);
        sc.show(s);
        s.Frames(6, 0.1f);
        s.UI().MissionToast(Missions::All()[1]);
        s.UI().Notice("СОХРАНЕНО: replay_20270103-101500.gif");
        std::string seen;
        bool shown = false;
        // Twenty frames of 0.05 s cover one second, and each is checked, so an overlap that lasts
        // for a single step of the entrance still counts.
        for (int i = 0; i < 20; ++i) {
            s.Frame(0.05f);
            // One visible frame is enough; where `room` is false the value is not looked at.
            shown |= s.UI().ToastVisible();
            seen += ProblemsWith("Toast/") + ProblemsWith("Notice/");
        }
        if (sc.room) {
            EXPECT_TRUE(shown) << sc.name << ": a free place exists, the toast shows";
        }
        EXPECT_TRUE(seen.empty()) << sc.name << " at " << w << "x" << h << ":\n" << seen;
    }
}

TEST_P(ToastPlace, AToastMovesOffADialogThatOpensUnderIt) {
    const auto [w, h] = GetParam();
    GameSession s(w, h);
    SaveData::SetTutorialDone(true);
    s.Game().StartMap(0);
    s.Frames(3);
    s.UI().MissionToast(Missions::All()[1]);
    s.Frames(3);
    // Without a toast on screen the loop below would find no problem and prove nothing.
    ASSERT_TRUE(s.UI().ToastVisible());
    s.Game().Pause();  // the pause dialog's title sits where the toast was
    for (int i = 0; i < 10; ++i) {
        s.Frame();
        const std::string p = ProblemsWith("Toast/");
        EXPECT_TRUE(p.empty()) << "frame " << i << ":\n" << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ToastPlace,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1024, 768},
                                           std::pair{1000, 1000}, std::pair{2560, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

// Relative luminance and contrast as the web's accessibility guidelines define them.
float Linear(float c) {
    // Expects a channel from 0 to 1. Values near black are divided, the rest go through the power
    // curve: 0.5 becomes about 0.214.
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
// Alpha is ignored, so a see-through colour has to go through Over first.
float Luminance(Color c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}
float Contrast(Color a, Color b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
// Treats `under` as opaque and returns an opaque colour: black with alpha 0.25 over white gives
// 0.75 in each channel.
Color Over(Color top, Color under) {
    const float a = top.a;
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a),
            top.b * a + under.b * (1 - a), 1};
}

TEST(HoldLook, LabelsOnTheLimeLooksKeepAContrastOfFourAndAHalf) {
    GameSession s(1280, 720);
    s.Game().StartMap(MapInfo::TutorialIndex);
    s.Frame();
    const auto& st = Tutorial::Steps()[2];  // lights the tuck control
    s.UI().ShowTutorialStep(2, Tutorial::StepCount, st.Text, st.Highlight);
    HoldButton* tuck = s.UI().Hold(Ctl::Tuck);
    ASSERT_TRUE(tuck && tuck->Highlight);
    std::vector<Text*> labels;  // the main label and the sub-label
    tuck->GetObject()->GetAllInChildren<Text>(labels);
    ASSERT_EQ(labels.size(), 2u);
    // Above the highest possible contrast of 21, so the first label looked at replaces it and
    // fills `where`.
    float worst = 100;
    std::string where;
    auto look = [&](const std::string& state) {
        const Color bg = tuck->Bg->GetColor();
        // Whatever the track shows behind it: the darkest and the lightest backdrop.
        for (Color backdrop : {Color(0, 0, 0, 1), Color(1, 1, 1, 1)}) {
            // Blended from the back forward: the control over the backdrop, then the label over
            // that face. Both sides of the contrast are then colours as the eye gets them.
            const Color face = Over(bg, backdrop);
            for (const Text* t : labels) {
                const float k = Contrast(Over(t->GetColor(), face), face);
                if (k < worst) {
                    worst = k;
                    where = state + ", \"" + t->GetText() + "\"";
                }
            }
        }
    };
    for (int i = 0; i < 70; ++i) {  // a whole pulse and more
        s.Frame();
        look("highlighted");
    }
    GameInput::UiPress(Ctl::Tuck, true);
    s.Frames(2);
    look("held");
    // The press was made through a static call and not through the session, so it is taken back
    // here.
    GameInput::UiPress(Ctl::Tuck, false);
    EXPECT_GE(worst, 4.5f) << "at " << where;
}

}  // namespace
}  // namespace tw
