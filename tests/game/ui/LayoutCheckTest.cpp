// Every screen and state a player meets, laid out at the shapes of screen the game runs on:
// no drawn text leaves its box, and no two texts are drawn over each other.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "app/Script.h"
#include "engine/platform/File.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/athlete/Tricks.h"
#include "game/core/MapInfo.h"
#include "game/core/Texts.h"
#include "game/net/RemoteConfig.h"
#include "game/progress/Missions.h"
#include "game/progress/SaveData.h"
#include "game/progress/Tutorial.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"
#include "tests/support/GameSession.h"
#include "tests/support/LayoutCheck.h"

namespace tw {
namespace {

struct Shape {
    const char* name;
    int w, h;
    // Landscape notch: this many pixels unsafe on the left and right.
    int notch;
    Lang lang = Lang::Ru;
};

class LayoutCheck : public ::testing::TestWithParam<Shape> {
protected:
    void TearDown() override {
        Screen::Safe = {};
        RemoteConfig::Apply("{}", false);
        Texts::Set(Lang::Ru);
    }
};

// A document a real server might send: a long news line and a long update message.
const char* LongTexts() {
    return R"({"news": "Новая трасса уже в игре! Попробуй двойное сальто над бассейном и собери )"
           R"(все звёзды до конца недели: лучшие прыжки попадут в наш канал.",)"
           R"("latestVersion": "9.9", "apkUrl": "/tw.apk",)"
           R"("updateMessage": "Вышла новая версия с тремя трассами — ОБНОВИТЬ"})";
}

TEST_P(LayoutCheck, EveryScreenIsReadable) {
    const Shape sh = GetParam();
    GameSession s(sh.w, sh.h);
    if (sh.lang != Lang::Ru) s.Game().SetLanguage(sh.lang);
    if (sh.notch > 0)
        Screen::Safe = {static_cast<float>(sh.notch), 0, static_cast<float>(sh.w - 2 * sh.notch),
                        static_cast<float>(sh.h)};
    SaveData::Record(0, 1450, 3);
    SaveData::Record(1, 800, 1);
    SaveData::SetTutorialDone(true);
    Missions::SetProgress(Missions::All()[0], Missions::All()[0].Target);
    ASSERT_TRUE(RemoteConfig::Apply(LongTexts(), false));

    std::string report;
    auto look = [&](const std::string& state) {
        s.Frames(6, 0.1f);  // fades and panel entrances finish
        const auto problems = CheckLayout();
        if (!problems.empty()) report += state + ":\n" + Describe(problems);
    };
    // Every frame of a stretch of play; each problem said once.
    std::set<std::string> seen;
    auto watch = [&](const std::string& state) {
        for (const LayoutProblem& p : CheckLayout())
            if (seen.insert(p.What).second) report += state + ":\n  " + p.What + "\n";
    };

    s.Game().GoToMenu();
    look("menu");
    s.Game().GoToMapSelect();
    look("track select");
    s.Game().GoToMenu();
    s.UI().ShowHelp();
    look("help");
    s.UI().CloseOverlay();
    s.UI().ShowTasks();
    look("tasks");
    s.UI().CloseOverlay();
    s.UI().ShowSettings();
    look("settings");
    s.UI().CloseOverlay();
    s.UI().ShowSkins();
    look("skins");
    const RectTransform* tabs = GameSession::Find(s.UI().Screen("Skins"), "Tabs");
    ASSERT_TRUE(tabs);
    const int tabCount = static_cast<int>(tabs->GetObject()->Children().size());
    for (int k = 1; k < tabCount; ++k) {
        s.Click(RectTransform::Of(tabs->GetObject()->Children()[k]));
        look("skins tab " + std::to_string(k + 1));
    }
    s.UI().CloseOverlay();

    s.Game().StartMap(0);
    look("play");
    s.UI().Popup(Tricks::Evaluate(-360, 0, 0, 0.3f, 0, 0).Name + "\n+100", UIManager::Lime);
    s.Frames(2);
    s.UI().Popup(Texts::Format(Tx::Clean, {"300 (x3)"}), UIManager::Lime);
    s.UI().MissionToast(Missions::All()[1]);
    look("play with popups and a toast");
    s.Game().Pause();
    look("pause");
    s.Game().Pause();

    s.Game().StartMap(MapInfo::TutorialIndex);
    const auto& steps = Tutorial::Steps();
    for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
        s.UI().ShowTutorialStep(i, Tutorial::StepCount, steps[i].Text, steps[i].Highlight);
        look("tutorial step " + std::to_string(i + 1));
    }
    s.UI().MissionToast(Missions::All()[2]);
    look("tutorial with a toast");

    // Track 0 played to its finish by its script, every frame looked at: popups, the HUD
    // over the moving track, the results as they pop in.
    s.Game().StartMap(0);
    s.Frame();
    ScriptPlayer script = TrackScript(0);
    const double start = Time::GameTime;
    bool replayed = false;
    for (int i = 0; i < 60 * 30 && s.Game().State != GameState::Results; ++i) {
        script.Feed(Time::GameTime - start);
        s.Frame();
        watch("track 0 played");
        if (!replayed && Time::GameTime - start > 5) {
            // The replay as a player opens it, from the HUD in the middle of the run.
            const RectTransform* open = GameSession::Find(s.UI().Screen("HUD"), "◄◄ ПОВТОР");
            ASSERT_TRUE(open && s.Visible(open));
            s.Click(open);
            look("replay");
            s.Back();
            s.Frame();
            replayed = true;
        }
    }
    ASSERT_EQ(s.Game().State, GameState::Results);
    for (int i = 0; i < 90; ++i) {
        s.Frame();
        watch("results of track 0");
    }
    s.UI().ShowResults(MapInfo::All()[2], 2350, 2, 2350, true, true, 1,
                       Tricks::Evaluate(720, 0, 0, 0, 0, 0.5f).Name);
    look("results");
    s.UI().Notice(Texts::Format(Tx::SavedAs, {"replay_20270103-101500.gif"}));
    look("notice");

    EXPECT_TRUE(report.empty()) << sh.name << "\n" << report;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LayoutCheck,
    ::testing::Values(Shape{"1280x720", 1280, 720, 0}, Shape{"2340x1080_notch", 2340, 1080, 90},
                      Shape{"1024x768", 1024, 768, 0}, Shape{"1280x1024", 1280, 1024, 0},
                      Shape{"2560x1080", 2560, 1080, 0}, Shape{"1000x1000", 1000, 1000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The same in English: its texts are other lengths ("TUCK ►", "QUIT TO MENU").
INSTANTIATE_TEST_SUITE_P(English, LayoutCheck,
                         ::testing::Values(Shape{"1280x720", 1280, 720, 0, Lang::En},
                                           Shape{"2340x1080_notch", 2340, 1080, 90, Lang::En},
                                           Shape{"1024x768", 1024, 768, 0, Lang::En},
                                           Shape{"1280x1024", 1280, 1024, 0, Lang::En},
                                           Shape{"2560x1080", 2560, 1080, 0, Lang::En},
                                           Shape{"1000x1000", 1000, 1000, 0, Lang::En}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw
