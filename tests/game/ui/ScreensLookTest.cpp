// Every screen drawn for real at a desktop's 1280×720, a 19.5:9 phone's 2340×1080, a 4:3
// tablet's 1024×768 and a square window's 1000×1000; the pictures are kept as
// build/screen_<name>_<w>x<h>.png to be looked at, and a few pixels are checked where the
// layout puts known colours.
#include <gtest/gtest.h>

#include <functional>

#include "app/Script.h"
#include "engine/platform/File.h"
#include "engine/platform/Time.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Text.h"
#include "game/athlete/Tricks.h"
#include "game/camera/Replay.h"
#include "game/core/MapInfo.h"
#include "game/core/Texts.h"
#include "game/net/RemoteConfig.h"
#include "game/progress/Missions.h"
#include "game/progress/SaveData.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"
#include "tests/support/GameSession.h"

namespace tw {
namespace {

struct Size {
    int w, h;
    Lang lang = Lang::Ru;
};

class ScreensLook : public ::testing::TestWithParam<Size> {
protected:
    void TearDown() override { Texts::Set(Lang::Ru); }
};

// The colour at a screen pixel (origin top-left) of the last rendered frame.
Color PixelAt(GameSession& s, Vec2 px) {
    std::vector<uint8_t> rgba;
    // The frame is read bottom row first.
    if (!s.ReadFrame(rgba)) return Color(0, 0, 0, 0);
    const int x = static_cast<int>(px.x), y = s.Height() - 1 - static_cast<int>(px.y);
    const size_t i = (static_cast<size_t>(y) * s.Width() + x) * 4;
    return Color(rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, 1);
}

bool Lime(Color c) {
    return c.g > 0.8f && c.r > 0.5f && c.r < 0.85f && c.b < 0.3f;
}

TEST_P(ScreensLook, EveryScreenIsDrawn) {
    const Size sz = GetParam();
    GameSession s(sz.w, sz.h, true);
    if (!s.Rendering()) GTEST_SKIP() << "no GLES 3 context";
    if (sz.lang != Lang::Ru) s.Game().SetLanguage(sz.lang);
    // Something to show on the cards and task rows.
    SaveData::Record(0, 1450, 3);
    SaveData::Record(1, 800, 1);
    Missions::SetProgress(Missions::All()[0], Missions::All()[0].Target);

    const std::string tag = std::to_string(sz.w) + "x" + std::to_string(sz.h) +
                            (sz.lang == Lang::Ru ? "" : std::string("_") + Texts::Code(sz.lang));
    auto shot = [&](const std::string& name) {
        s.Frames(4, 0.1f);  // panels fade in over a sixth of a second
        EXPECT_TRUE(
            s.Screenshot(std::string(TW_BINARY_DIR) + "/screen_" + name + "_" + tag + ".png"));
    };

    s.Game().GoToMenu();
    shot("menu");
    RectTransform* play = GameSession::Find(s.UI().Screen("Menu"), "ИГРАТЬ");
    ASSERT_TRUE(play);
    EXPECT_TRUE(Lime(PixelAt(s, s.CentreOf(play) + Vec2(0, s.Height() * 0.03f))))
        << "the play button is lime";

    // The menu with what a server may send: a long news line and an update notice.
    ASSERT_TRUE(RemoteConfig::Apply(
        R"({"news": "Новая трасса уже в игре! Попробуй двойное сальто над бассейном и собери )"
        R"(все звёзды до конца недели: лучшие прыжки попадут в наш канал.",)"
        R"("latestVersion": "9.9", "apkUrl": "/tw.apk",)"
        R"("updateMessage": "Вышла новая версия с тремя трассами — ОБНОВИТЬ"})",
        false));
    s.UI().RefreshRemote();
    shot("menu_remote");
    RemoteConfig::Apply("{}", false);
    s.UI().RefreshRemote();

    s.Game().GoToMapSelect();
    shot("mapselect");
    // The overlays open over the menu, as its buttons open them.
    s.Game().GoToMenu();
    s.UI().ShowHelp();
    shot("help");
    s.UI().CloseOverlay();
    s.UI().ShowTasks();
    shot("tasks");
    s.UI().CloseOverlay();
    s.UI().ShowSettings();
    shot("settings");
    s.UI().CloseOverlay();
    s.UI().ShowSkins();
    shot("skins");

    s.Game().StartMap(0);
    s.UI().Popup(Tricks::Evaluate(-360, 0, 0, 0.3f, 0, 0).Name + "\n+100", UIManager::Lime);
    shot("hud");
    s.Game().Pause();
    shot("pause");
    // The replay as a player opens it in the middle of a run (track 0 played by its script),
    // one picture for each angle, each labelled with its own.
    s.Game().StartMap(0);
    s.Frame();
    ScriptPlayer script = TrackScript(0);
    const double start = Time::GameTime;
    s.Draw(false);  // only the pictures need drawing
    for (int i = 0; i < 4 * 60; ++i) {
        script.Feed(Time::GameTime - start);
        s.Frame();
    }
    s.Draw(true);
    ASSERT_TRUE(s.Game().CanReplay());
    s.Game().StartReplay();
    ASSERT_EQ(s.Game().State, GameState::Replay);
    RectTransform* camera = GameSession::Find(s.UI().Screen("Replay"), "КАМЕРА");
    ASSERT_TRUE(camera);
    for (int angle = 0; angle < static_cast<int>(Replay::AngleNames.size()); ++angle) {
        if (angle > 0) s.Click(camera);
        shot("replay_" + std::to_string(angle));
        EXPECT_EQ(s.UI().Screen("Results")->GetObject()->ActiveInHierarchy(), false);
        bool labelled = false;
        std::vector<Text*> texts;
        s.UI().Screen("Replay")->GetObject()->GetAllInChildren<Text>(texts);
        for (const Text* t : texts)
            labelled |= t->GetText() ==
                        Texts::Format(Tx::CameraIs, {Texts::Get(Replay::AngleNames[angle])});
        EXPECT_TRUE(labelled) << Texts::Get(Replay::AngleNames[angle]);
    }
    s.Game().StopReplay();

    s.Game().StartMap(MapInfo::TutorialIndex);
    shot("tutorial");
    s.UI().ShowResults(MapInfo::All()[2], 2350, 2, 2350, true, true, 1,
                       Tricks::Evaluate(720, 0, 0, 0, 0, 0.5f).Name);
    s.Frames(12, 0.1f);
    shot("results");
}

// A remote document of hostile shape that is still well-formed JSON: 10,000 characters of
// news with tags left open, control and direction characters, a face the font does not have,
// a javascript: update link and a broken colour tag.
std::string HostileDocument() {
    std::string news(10000, 'x');
    for (size_t i = 50; i < news.size(); i += 60) news[i] = ' ';
    return R"({"news":")" + news +
           R"(<color=#B0FC0D><b><size=900>open \u0000\u0007\u202e\ud83d\ude00 конец",)" +
           R"j("latestVersion":"9.9","apkUrl":"javascript:alert(1)",)j" +
           R"("updateMessage":"<color=#ZZZ>ОБНОВИ <b><i>"})";
}

TEST_P(ScreensLook, HostileRemoteTextsLeaveTheMenuDrawnAndReadable) {
    const Size sz = GetParam();
    GameSession s(sz.w, sz.h, true);
    if (!s.Rendering()) GTEST_SKIP() << "no GLES 3 context";
    ASSERT_TRUE(RemoteConfig::Apply(HostileDocument(), false));
    ASSERT_GE(RemoteConfig::Current().news.size(), 10000u);
    // Bytes that are not UTF-8 make the whole document bad JSON: it is refused and the news
    // shown stays.
    EXPECT_FALSE(RemoteConfig::Apply("{\"news\":\"\xff\xfe\xc3\"}", false));
    EXPECT_GE(RemoteConfig::Current().news.size(), 10000u);
    s.Game().GoToMenu();
    s.Frames(4, 0.1f);
    const std::string tag = std::to_string(sz.w) + "x" + std::to_string(sz.h);
    EXPECT_TRUE(s.Screenshot(std::string(TW_BINARY_DIR) + "/screen_menu_hostile_" + tag + ".png"));
    RectTransform* play = GameSession::Find(s.UI().Screen("Menu"), "ИГРАТЬ");
    ASSERT_TRUE(play);
    EXPECT_TRUE(Lime(PixelAt(s, s.CentreOf(play) + Vec2(0, s.Height() * 0.03f))))
        << "the play button is drawn, lime, above the news";
    RemoteConfig::Apply("{}", false);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreensLook,
                         ::testing::Values(Size{1280, 720}, Size{2340, 1080}, Size{1024, 768},
                                           Size{1000, 1000}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

// The English screens at the two shapes a person looks at.
INSTANTIATE_TEST_SUITE_P(English, ScreensLook,
                         ::testing::Values(Size{1280, 720, Lang::En}, Size{1024, 768, Lang::En}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

}  // namespace
}  // namespace tw
