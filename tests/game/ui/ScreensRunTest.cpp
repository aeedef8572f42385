// What the screens show around a run, driven through the real SDL event path: the mission
// toast, the tasks badge and its claim, the replay screen and its save, the HUD's popups and
// score lines, the tutorial box, and a skin chosen on the skins screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Script.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/athlete/PlayerController.h"
#include "game/athlete/PlayerVisual.h"
#include "game/camera/Replay.h"
#include "game/core/GameInput.h"
#include "game/core/MapInfo.h"
#include "game/core/TrickResult.h"
#include "game/progress/Missions.h"
#include "game/progress/SaveData.h"
#include "game/progress/Skins.h"
#include "game/run/GameManager.h"
#include "game/ui/HoldButton.h"
#include "game/ui/PopupFx.h"
#include "game/ui/UIManager.h"
#include "tests/support/GameSession.h"
#include "tests/support/LayoutCheck.h"
#include "tests/support/TempDataDir.h"

namespace tw {
namespace {

// The file is opened as binary so the bytes of a saved GIF come back unchanged. A file that cannot
// be opened gives an empty string, which fails the caller's signature check instead of stopping
// the test run.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// False covers two cases: no screen of that name, and a screen that is there but switched off
// itself or through one of its parents.
bool Shown(GameSession& s, const std::string& screen) {
    RectTransform* rt = s.UI().Screen(screen);
    return rt && rt->GetObject()->ActiveInHierarchy();
}

// The visible element named name anywhere on the interface (buttons are named after their
// label).
RectTransform* VisibleNamed(GameSession& s, const std::string& name,
                            RectTransform* under = nullptr) {
    // Find hands back one element, and a hidden one gives null; there is no second search for a
    // visible element of the same name. Pass under where a name repeats, as with the claim buttons
    // of the task rows.
    RectTransform* rt = GameSession::Find(under ? under : s.UI().Safe(), name);
    return rt && rt->GetObject()->ActiveInHierarchy() ? rt : nullptr;
}

void ClickButton(GameSession& s, const std::string& text) {
    RectTransform* rt = VisibleNamed(s, text);
    // A failed ASSERT returns from this helper and not from the test, so the test goes on without
    // the click having been made.
    ASSERT_TRUE(rt) << "no visible button " << text;
    s.Click(rt);
}

// The visible label reading exactly text, or null.
Text* LabelReading(GameSession& s, const std::string& text) {
    // Labels are gathered from the whole interface, hidden screens included, so the check for
    // being active is what keeps a hidden label with the same words from being returned.
    std::vector<Text*> all;
    s.UI().Safe()->GetObject()->GetAllInChildren<Text>(all);
    for (Text* t : all)
        if (t->GetText() == text && t->GetObject()->ActiveInHierarchy()) return t;
    return nullptr;
}

// Track 0 played by its script until done() or the results.
class Track0Script {
public:
    // One frame is run after StartMap before the start time is taken, so the script's time zero is
    // the game time at the end of the track's first frame. EveryScreenIsDrawn starts its script in
    // the same order.
    explicit Track0Script(GameSession& s) : s(s) {
        player = TrackScript(0);
        SaveData::SetTutorialDone(true);
        s.Game().StartMap(0);
        s.Frame();
        start = Time::GameTime;
    }
    // Turns seconds into a bound of 60 frames each, so the default 12 allows 720 frames. The
    // condition is tested before the results screen is, so one that comes true in the very frame
    // the run ends still counts as met. It may also return true without running a frame.
    template <class F>
    bool Until(F done, float seconds = 12) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            if (s.Game().State == GameState::Results) return false;
            // The script is fed game time since the start and not a frame count, and before the
            // frame is run, so the input is in place for that frame.
            player.Feed(Time::GameTime - start);
            s.Frame();
        }
        // The loop tests before it runs a frame, so the outcome of the last frame still has to be
        // looked at here.
        return done();
    }

private:
    GameSession& s;
    ScriptPlayer player;
    double start = 0;
};

// Reads the alpha of the toast's own image. Without a toast the result is -1, which no real alpha
// takes, so comparisons with 1 fail.
float ToastAlpha(GameSession& s) {
    RectTransform* t = GameSession::Find(s.UI().Safe(), "Toast");
    return t ? t->GetObject()->Get<Image>()->GetColor().a : -1;
}

// The place of an element among its parent's children. Later siblings are drawn over earlier ones,
// so comparing two indices tells which is on top, but only when both have the same parent. The
// element must have a parent.
int SiblingIndex(const RectTransform* rt) {
    const auto& ch = rt->GetObject()->Parent()->Children();
    return static_cast<int>(std::find(ch.begin(), ch.end(), rt->GetObject()) - ch.begin());
}

// GoogleTest builds a new fixture for each test, so every TEST_F starts with a session of its own.
class ScreensRun : public ::testing::Test {
protected:
    GameSession s{1280, 720};
};

TEST_F(ScreensRun, AMissionCompletedInARunToastsOverEveryScreenForThreeSeconds) {
    Track0Script run(s);
    // The first somersault of the script completes the first mission.
    ASSERT_TRUE(run.Until([&] { return s.UI().ToastVisible(); }));
    EXPECT_EQ(s.UI().ToastText(), "ЗАДАНИЕ ВЫПОЛНЕНО: Первое сальто  (+1 зв. в «Заданиях»)");
    EXPECT_TRUE(Shown(s, "HUD"));
    RectTransform* toast = GameSession::Find(s.UI().Safe(), "Toast");
    EXPECT_GT(SiblingIndex(toast), SiblingIndex(s.UI().Screen("HUD"))) << "drawn over the HUD";
    // Until stopped at the first frame that had the toast visible, so its fade-in has barely begun
    // here.
    EXPECT_LT(ToastAlpha(s), 0.5f) << "fades in";
    s.Run(0.5f);
    EXPECT_FLOAT_EQ(ToastAlpha(s), 1.0f);

    // A screen change keeps it.
    GameInput::Reset();
    ClickButton(s, "II");
    ASSERT_EQ(s.Game().State, GameState::Paused);
    EXPECT_TRUE(s.UI().ToastVisible());
    s.Run(0.9f);  // about 1.5 s shown

    // A second completion replaces the text and starts the three seconds again.
    Missions::SetProgress(Missions::All()[1], 1);
    // No frame is run between SetProgress and this check: the new text has to be in place by the
    // time that call returns.
    EXPECT_EQ(s.UI().ToastText(), "ЗАДАНИЕ ВЫПОЛНЕНО: Назад!  (+1 зв. в «Заданиях»)");
    ClickButton(s, "В МЕНЮ");
    ASSERT_EQ(s.Game().State, GameState::MapSelect);
    // Time is counted from the second completion. These 2.5 s and the frames taken by the click
    // must together stay under 2.75 s, where the fade-out begins, or the alpha below would no
    // longer be 1.
    s.Run(2.5f);
    EXPECT_TRUE(s.UI().ToastVisible()) << "4 s after the first, 2.5 s after the second";
    EXPECT_FLOAT_EQ(ToastAlpha(s), 1.0f);
    // 2.5 + 0.4 = 2.9 s, inside the fade that runs from 2.75 to 3 s. The click before has about
    // 0.1 s to spare; the next 0.2 s then pass the three-second end.
    s.Run(0.4f);
    EXPECT_TRUE(s.UI().ToastVisible());
    EXPECT_LT(ToastAlpha(s), 1.0f) << "fading out over the last quarter second";
    s.Run(0.2f);
    EXPECT_FALSE(s.UI().ToastVisible());
}

TEST_F(ScreensRun, TheTasksBadgeShowsUntilEveryDoneTaskIsClaimed) {
    RectTransform* menu = s.UI().Screen("Menu");
    RectTransform* tasksBtn = GameSession::Find(menu, "ЗАДАНИЯ");
    ASSERT_TRUE(tasksBtn);
    RectTransform* badge = GameSession::Find(tasksBtn, "Badge");
    ASSERT_TRUE(badge);
    Text* stars = GameSession::Find(menu, "Stars")->GetObject()->GetInChildren<Text>();
    ASSERT_TRUE(stars);
    EXPECT_FALSE(s.Visible(badge));
    EXPECT_EQ(stars->GetText(), "0");

    const Mission& flip = Missions::All()[0];   // 1 star
    const Mission& twist = Missions::All()[4];  // 2 stars
    // Reaching the target makes a task done but pays nothing yet. The stars come with the claim,
    // so the count goes 0, then 1 after the first claim, then 1 + 2 = 3 after the second.
    Missions::SetProgress(flip, flip.Target);
    Missions::SetProgress(twist, twist.Target);
    s.Game().GoToMenu();
    s.Frame();
    EXPECT_TRUE(s.Visible(badge));

    ClickButton(s, "ЗАДАНИЯ");
    ASSERT_TRUE(Shown(s, "Tasks"));
    s.Frames(12);  // the panel's fade-in
    // The ASSERTs in this lambda leave the lambda alone; the checks after each call still run. The
    // button is looked for under the mission's row, since both rows offer one with the same label.
    auto claim = [&](const Mission& m) {
        RectTransform* row = GameSession::Find(s.UI().Screen("Tasks"), m.Id);
        ASSERT_TRUE(row) << m.Id;
        RectTransform* button = VisibleNamed(s, "ЗАБРАТЬ", row);
        ASSERT_TRUE(button) << m.Id;
        s.Click(button);
        EXPECT_TRUE(Missions::Claimed(m)) << m.Id;
        // The row is looked up again instead of reusing the earlier pointer, so the check holds
        // even if the claim rebuilt the list.
        RectTransform* again = GameSession::Find(s.UI().Screen("Tasks"), m.Id);
        ASSERT_TRUE(again);
        EXPECT_FALSE(VisibleNamed(s, "ЗАБРАТЬ", again)) << "the row now reads ПОЛУЧЕНО";
    };
    claim(flip);
    // The badge and the star count belong to the menu, which stays visible beneath the tasks
    // overlay, so both can be checked while the overlay is open.
    EXPECT_TRUE(s.Visible(badge)) << "one task is still waiting";
    EXPECT_EQ(stars->GetText(), "1");
    claim(twist);
    EXPECT_FALSE(s.Visible(badge));
    EXPECT_EQ(stars->GetText(), "3");
    ClickButton(s, "ГОТОВО");
    EXPECT_FALSE(Shown(s, "Tasks"));
    EXPECT_FALSE(s.Visible(badge));
    EXPECT_EQ(SaveData::TotalStars(), 3);
}

TEST_F(ScreensRun, TheReplayScreenFromPlayAndFromPause) {
    Track0Script run(s);
    RectTransform* hud = s.UI().Screen("HUD");
    RectTransform* button = GameSession::Find(hud, "◄◄ ПОВТОР");
    ASSERT_TRUE(button);
    EXPECT_FALSE(s.Visible(button)) << "hidden on a fresh track";
    ASSERT_TRUE(run.Until([&] { return s.Game().CanReplay(); }));
    s.Frame();
    EXPECT_TRUE(s.Visible(button)) << "shown within a frame of a replay being possible";

    s.Click(button);
    ASSERT_EQ(s.Game().State, GameState::Replay);
    EXPECT_TRUE(Shown(s, "Replay"));
    EXPECT_FALSE(Shown(s, "HUD"));
    EXPECT_TRUE(LabelReading(s, "КАМЕРА: КРУПНО СБОКУ"));
    Text* speed = LabelReading(s, "СКОРОСТЬ: x0,35");
    ASSERT_TRUE(speed);

    // Four presses go once round the angles and end on the one the replay opened with, so the wrap
    // from the last angle to the first is covered too.
    for (const char* angle : {"СПЕРЕДИ", "СВЕРХУ", "СНИЗУ", "КРУПНО СБОКУ"}) {
        ClickButton(s, "КАМЕРА");
        EXPECT_TRUE(LabelReading(s, std::string("КАМЕРА: ") + angle)) << angle;
    }
    // Russian writes the decimal comma.
    for (const char* x : {"0,5", "1", "0,25", "0,35"}) {
        // The label sits inside its button, so the click goes to the parent. The Text pointer is
        // kept through the loop because the same label is rewritten. The speeds go 0,35, 0,5, 1,
        // 0,25 and back to 0,35.
        s.Click(RectOf(speed->GetObject()->Parent()));
        EXPECT_EQ(speed->GetText(), std::string("СКОРОСТЬ: x") + x);
    }

    RectTransform* fill = GameSession::Find(s.UI().Screen("Replay"), "Fill");
    ASSERT_TRUE(fill);
    // Game time is compared for exact equality further down: the replay must not advance it at all
    // while its own progress moves on.
    const double frozen = Time::GameTime;
    const float p0 = fill->AnchorMax.x;
    s.Run(0.5f);
    EXPECT_GT(fill->AnchorMax.x, p0 + 0.02f) << "the progress fill moves";
    // The bar is drawn from the playback's last step: at most a frame behind.
    EXPECT_NEAR(fill->AnchorMax.x, s.Game().ReplayCtl->Progress(), 0.02f);
    EXPECT_EQ(Time::GameTime, frozen) << "the run stands still meanwhile";

    ClickButton(s, "ЗАКРЫТЬ");
    EXPECT_EQ(s.Game().State, GameState::Playing);
    EXPECT_TRUE(Shown(s, "HUD"));
    EXPECT_FALSE(Shown(s, "Replay"));

    // From the pause screen and back to it.
    ClickButton(s, "II");
    ASSERT_EQ(s.Game().State, GameState::Paused);
    // The replay is started through the game itself while paused. Closing it must lead back to the
    // state it was opened from: Playing above, Paused here.
    s.Game().StartReplay();
    s.Frame();
    ASSERT_EQ(s.Game().State, GameState::Replay);
    EXPECT_FALSE(Shown(s, "Pause"));
    ClickButton(s, "ЗАКРЫТЬ");
    EXPECT_EQ(s.Game().State, GameState::Paused);
    EXPECT_TRUE(Shown(s, "Pause"));
    EXPECT_FALSE(Shown(s, "HUD"));

    // Back closes the replay too.
    s.Game().StartReplay();
    s.Frame();
    s.Back();
    EXPECT_EQ(s.Game().State, GameState::Paused);
    EXPECT_TRUE(Shown(s, "Pause"));
}

TEST(ScreensRunSave, SaveShowsItsProgressThenTheFileNameAndAFailureSaysSoInRussian) {
    // This test asks for a rendering session, unlike the fixture, because the save is made from
    // pictures read back from the renderer. Where no context can be had it is skipped.
    GameSession s(640, 360, true);
    if (!s.Rendering()) GTEST_SKIP() << "no GLES 3 context";
    Track0Script run(s);
    ASSERT_TRUE(run.Until([&] { return s.Game().CanReplay(); }));
    s.Run(1.0f);
    RectTransform* button = VisibleNamed(s, "◄◄ ПОВТОР");
    ASSERT_TRUE(button);
    s.Click(button);
    ASSERT_EQ(s.Game().State, GameState::Replay);

    RectTransform* notice = GameSession::Find(s.UI().Safe(), "Notice");
    ASSERT_TRUE(notice);
    Text* noticeText = notice->GetObject()->GetInChildren<Text>();
    // The save shows itself at once, its share done moving on, a second press changing
    // nothing, until the file's name (never its folder) replaces it without a gap.
    ClickButton(s, "СОХРАНИТЬ");
    ASSERT_TRUE(s.Visible(notice)) << "nothing shown in the frame after the press";
    const std::string saving = "СОХРАНЕНИЕ… ";
    const std::string prefix = "СОХРАНЕНО: ";
    std::vector<int> percents;
    int frames = 0;
    // Bounded by real time: the encoder's thread may be held up for any number of frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // The loop ends when the file name appears, when the notice goes away or when the deadline
    // passes. The checks after it tell these apart: a save still unfinished at the deadline fails
    // on the prefix.
    for (; std::chrono::steady_clock::now() < deadline && s.Visible(notice); ++frames) {
        const std::string text = noticeText->GetText();
        if (text.rfind(prefix, 0) == 0) break;
        ASSERT_EQ(text.rfind(saving, 0), 0u) << text;
        ASSERT_EQ(text.back(), '%') << text;
        // The number starts after the prefix, counted in UTF-8 bytes, and stoi stops at the
        // percent sign: "СОХРАНЕНИЕ… 42%" gives 42.
        const int p = std::stoi(text.substr(saving.size()));
        EXPECT_TRUE(percents.empty() || p >= percents.back()) << text;
        // Repeated values are dropped, so readings of 0, 0, 3, 3, 7 are kept as 0, 3, 7. The size
        // of the list is then the number of different shares shown, not the number of frames.
        if (percents.empty() || p != percents.back()) percents.push_back(p);
        // The second press comes while the notice still reads as saving, and must neither set the
        // share back nor start another file. The count of files below checks the latter.
        if (frames == 20) ClickButton(s, "СОХРАНИТЬ");
        s.Frame();
    }
    ASSERT_TRUE(s.Visible(notice)) << "the notice went away while saving";
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.front(), 0);
    EXPECT_GE(percents.size(), 10u) << "the progress hardly moved";
    EXPECT_GE(percents.back(), 50) << "every picture read back is half the work";
    const std::string text = noticeText->GetText();
    ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
    const std::string name = text.substr(prefix.size());
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
    EXPECT_EQ(name.rfind("replay_", 0), 0u) << name;
    EXPECT_EQ(std::filesystem::path(name).extension(), ".gif");
    // DataDir ends with a separator, so the name is appended directly. The first six bytes are the
    // signature of the GIF89a format.
    EXPECT_EQ(ReadFile(s.DataDir() + name).substr(0, 6), "GIF89a");
    int saves = 0;
    for (const auto& e : std::filesystem::directory_iterator(s.DataDir()))
        saves += e.path().filename().string().rfind("replay_", 0) == 0;
    EXPECT_EQ(saves, 1) << "the second press started another save";
    s.Run(0.5f);
    EXPECT_TRUE(s.Screenshot(std::string(TW_BINARY_DIR) + "/screen_replay_saved_640x360.png"));
    s.Run(3.5f);
    EXPECT_FALSE(s.Visible(notice));

    // A data folder that cannot take files: a notice the player can read, the reason on stderr.
    const std::string blocker = s.DataDir() + "blocker";
    // The temporary stream is closed at the end of this statement, so the file exists before it is
    // made the data folder. No path beneath a regular file can be opened, whatever rights the test
    // runs with.
    std::ofstream(blocker) << "a file, not a folder";
    Paths::SetDataDir(blocker);
    testing::internal::CaptureStderr();
    ClickButton(s, "СОХРАНИТЬ");
    for (int i = 0; i < 60 * 60 && !s.Visible(notice); ++i) s.Frame();
    // The captured stderr is taken and the data folder put back before the next ASSERT. A failure
    // there would otherwise leave the test with stderr still redirected and the folder pointing at
    // the blocker.
    const std::string err = testing::internal::GetCapturedStderr();
    Paths::SetDataDir(s.DataDir());
    ASSERT_TRUE(s.Visible(notice));
    EXPECT_EQ(noticeText->GetText(), "НЕ УДАЛОСЬ СОХРАНИТЬ ПОВТОР");
    s.Run(0.5f);
    EXPECT_TRUE(s.Screenshot(std::string(TW_BINARY_DIR) + "/screen_replay_not_saved_640x360.png"));
    EXPECT_NE(err.find("replay"), std::string::npos) << err;
    EXPECT_EQ(s.Game().State, GameState::Replay) << "the replay goes on";
}

TEST_F(ScreensRun, PopupsStackUpwardAndNeverShowWithoutTheHud) {
    s.Game().StartMap(0);
    s.Frame();
    ScoreSystem& score = s.Game().Score;
    for (const char* t : {"ПЕРВЫЙ", "ВТОРОЙ", "ТРЕТИЙ"}) {
        score.Popup(t, UIManager::Lime);
        s.Frame();
    }
    ASSERT_EQ(s.UI().PopupCount(), 3);
    RectTransform* layer = GameSession::Find(s.UI().Screen("HUD"), "Popups");
    ASSERT_TRUE(layer);
    const auto& ch = layer->GetObject()->Children();
    ASSERT_EQ(ch.size(), 3u);
    // The children are in the order they were raised, oldest first, so each one must stand higher
    // than the one after it.
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(RectOf(ch[k])->AnchorMin, Vec2(0.5f, 0.6f));
        if (k > 0) {
            EXPECT_GT(RectOf(ch[k - 1])->AnchoredPosition.y, RectOf(ch[k])->AnchoredPosition.y)
                << "older ones above newer ones";
        }
    }
    // The newest sits at 60 % of the height (screen y from the top: 40 %), plus its rise.
    const Vec2 c = s.CentreOf(RectOf(ch[2]));
    // The base is 720 × 0.4 = 288 px from the top. The rise is 80 units on a 1080-high layout,
    // 53.3 px here, spread over 1.5 s. At an age of 0.3 s that is 10.7 px, so the centre is
    // expected near 277.3, less because y runs downward.
    EXPECT_NEAR(c.y, 720 * 0.4f - 720.0f / 1080 * 80 * ch[2]->Get<PopupFx>()->Age() / 1.5f, 2.0f);

    ClickButton(s, "II");
    score.Popup("НА ПАУЗЕ", UIManager::Lime);
    s.Frame();
    EXPECT_EQ(layer->GetObject()->Children().size(), 3u) << "no popup while the HUD is hidden";
    EXPECT_FALSE(GameSession::Find(layer, "НА ПАУЗЕ"));
    ClickButton(s, "ПРОДОЛЖИТЬ");
    // 1.6 s is a little more than the 1.5 s over which a popup rises.
    s.Run(1.6f);
    EXPECT_EQ(s.UI().PopupCount(), 0) << "they leave by time";
}

// Popups of one moment, as the score raises them, stack by their real heights: every frame
// of their life no popup's glyphs touch another's, a toast's or any HUD text.
TEST_F(ScreensRun, PopupsOfOneMomentNeverOverlapEachOtherOrTheToast) {
    struct Case {
        const char* name;
        std::vector<const char*> texts;
        bool toast;
    };
    const Case cases[] = {
        {"one line each", {"ПЕРВЫЙ", "ВТОРОЙ", "ТРЕТИЙ"}, false},
        {"the finish of track 0",
         {"Сальто вперёд\n+300  (x3)", "ЧИСТО!\n+650", "ФИНИШ!\n+500"},
         false},
        {"five at once under a toast",
         {"Звёздочка!\n+150", "Двойное сальто назад\n+400  (x2)", "ЧИСТО!\n+900", "ФИНИШ!\n+500",
          "Пируэт x2\n+200"},
         true},
    };
    for (const Case& c : cases) {
        s.Game().StartMap(0);
        s.Frame();
        if (c.toast) s.UI().MissionToast(Missions::All()[1]);
        s.Frame();
        for (const char* t : c.texts) s.Game().Score.Popup(t, UIManager::Lime);
        s.Frame();
        // The count is checked for up to three popups. With five at once the case asks just that
        // those shown do not overlap.
        if (c.texts.size() <= 3) {
            EXPECT_EQ(s.UI().PopupCount(), static_cast<int>(c.texts.size()))
                << c.name << ": all of them have room";
        }
        std::string seen;
        // 100 frames at 60 a second are about 1.67 s, longer than the 1.5 s rise, so the popups
        // are watched to the end of their movement.
        for (int i = 0; i < 100; ++i) {
            s.Frame();
            // The layout check covers the whole interface; problems that do not involve a popup
            // are left out here. One that lasts many frames is noted once, since its text is
            // already in seen.
            for (const LayoutProblem& p : CheckLayout())
                if (p.What.find("Popups/") != std::string::npos &&
                    seen.find(p.What) == std::string::npos)
                    seen += "  " + p.What + "\n";
        }
        EXPECT_TRUE(seen.empty()) << c.name << ":\n" << seen;
    }
}

using Lines = std::pair<std::string, std::string>;

TEST_F(ScreensRun, TheScoreLinesFollowTheScore) {
    s.Game().StartMap(0);
    s.Frame();
    ScoreSystem& score = s.Game().Score;
    RectTransform* hud = s.UI().Screen("HUD");
    // Reads the labels afresh at each call. No frame is run between a score call and the reading,
    // so the HUD has to follow within the call. The HUD must have at least two labels directly
    // under it, as both pointers are used without a check.
    auto lines = [&] {
        Text* total = nullptr;
        Text* pending = nullptr;
        std::vector<Text*> all;
        hud->GetObject()->GetAllInChildren<Text>(all);
        // The score line is the HUD's first label of its own, the pending line the next (the
        // pause button's label sits inside the button).
        for (Text* t : all) {
            if (t->GetObject()->Parent() != hud->GetObject()) continue;
            if (!total)
                total = t;
            else if (!pending)
                pending = t;
        }
        return Lines(total->GetText(), pending->GetText());
    };
    EXPECT_EQ(lines(), Lines("ОЧКИ: 0", ""));
    TrickResult trick;
    trick.BasePoints = 250;
    trick.Name = "Сальто";
    score.AwardTrick(trick);
    EXPECT_EQ(lines(), Lines("ОЧКИ: 0", "+250   x2"));
    score.AwardTrick(trick);
    // The first trick adds 250 and raises the multiplier to 2, so the second adds 250 × 2 = 500:
    // 750 pending, with x3 shown for the next.
    EXPECT_EQ(lines(), Lines("ОЧКИ: 0", "+750   x3"));
    score.Bank();
    // Banking moves the pending 750 into the total with 50 more, and clears the pending line.
    // Lose, below, clears that line too but leaves the banked total as it was.
    EXPECT_EQ(lines(), Lines("ОЧКИ: 800", ""));
    score.AwardTrick(trick);
    score.Lose("УПАЛ!");
    EXPECT_EQ(lines(), Lines("ОЧКИ: 800", ""));
}

TEST_F(ScreensRun, TheTutorialBoxCountsStepsHighlightsTheControlAndSkips) {
    ClickButton(s, "ИГРАТЬ");
    ASSERT_EQ(s.Game().MapIndex, MapInfo::TutorialIndex);
    s.Frames(5);
    RectTransform* box = GameSession::Find(s.UI().Screen("HUD"), "Tutorial");
    ASSERT_TRUE(box);
    EXPECT_TRUE(s.Visible(box));
    EXPECT_TRUE(LabelReading(s, "ОБУЧЕНИЕ · ШАГ 1 / 7"));
    // The first step lights one control, Tuck, and the others must stay dark. The number in the
    // message tells which control failed.
    for (Ctl c : {Ctl::Arch, Ctl::Tuck, Ctl::Straight, Ctl::Twist, Ctl::Grab, Ctl::Reset})
        EXPECT_EQ(s.UI().Hold(c)->Highlight, c == Ctl::Tuck) << static_cast<int>(c);
    EXPECT_FALSE(s.Visible(GameSession::Find(s.UI().Screen("HUD"), "FreeToggles")));
    EXPECT_FALSE(s.Visible(GameSession::Find(s.UI().Screen("HUD"), "HintBg")))
        << "the box replaces the hint";

    ClickButton(s, "ПРОПУСТИТЬ");
    EXPECT_EQ(s.Game().State, GameState::MapSelect);
    EXPECT_TRUE(SaveData::TutorialDone());
    // Tuck was lit when the tutorial was skipped, so this checks that leaving it puts the
    // highlight out.
    for (Ctl c : {Ctl::Tuck, Ctl::Grab}) EXPECT_FALSE(s.UI().Hold(c)->Highlight);
}

// Whether the athlete's shapes carry the colour (the outfit's main colour tints the body).
bool Wears(GameManager& gm, Color c) {
    // Without a player or its visual the answer is false, so a scene with no athlete counts as not
    // wearing the colour.
    if (!gm.Player || !gm.Player->Visual()) return false;
    std::vector<Renderer*> rs;
    gm.Player->Visual()->GetObject()->GetAllInChildren<Renderer>(rs);
    for (Renderer* r : rs) {
        if (!r->GetObject()->ActiveInHierarchy() || !r->SharedMaterial()) continue;
        const Color m = r->SharedMaterial()->GetColor();
        // Each channel may differ by just under 0.01, so 0.500 matches 0.505 but not 0.520. Alpha
        // is not compared, and one matching visible shape is enough.
        if (std::abs(m.r - c.r) < 0.01f && std::abs(m.g - c.g) < 0.01f &&
            std::abs(m.b - c.b) < 0.01f)
            return true;
    }
    return false;
}

TEST(ScreensRunSkins, AChosenSkinIsWornAtOnceOnTheNextTrackAndAfterARestart) {
    // The folder is declared outside the block so that it outlives both sessions. The block ends
    // the first session before the second opens on the same data.
    TempDataDir dir;
    const SkinItem& classic = Skins::Outfits()[1];
    // The outfit must cost nothing: the save is new and has no stars, and the click below is meant
    // to choose it, not to buy it.
    ASSERT_EQ(classic.Cost, 0);
    {
        GameSession s(1280, 720, false, dir.Dir());
        // The athlete must not wear this colour beforehand, or the later checks would pass without
        // the choice having had an effect.
        ASSERT_FALSE(Wears(s.Game(), classic.A));
        ClickButton(s, "СКИНЫ");
        ASSERT_TRUE(Shown(s, "Skins"));
        RectTransform* tile = VisibleNamed(s, classic.Name, s.UI().Screen("Skins"));
        ASSERT_TRUE(tile);
        s.Click(tile);
        EXPECT_EQ(SaveData::GetSkin(SkinSlot::Outfit), 1);
        s.Frame();
        EXPECT_TRUE(Wears(s.Game(), classic.A)) << "the demo athlete at once";
        s.Back();
        SaveData::SetTutorialDone(true);
        s.Game().StartMap(0);
        s.Frame();
        EXPECT_TRUE(Wears(s.Game(), classic.A)) << "the next track";
    }
    GameSession again(1280, 720, false, dir.Dir());
    EXPECT_EQ(SaveData::GetSkin(SkinSlot::Outfit), 1);
    // No frame is run in the second session before this, so the saved skin has to be on the
    // athlete once the session is built.
    EXPECT_TRUE(Wears(again.Game(), classic.A)) << "after the game was started again";
}

}  // namespace
}  // namespace tw
