// The game played from its menu through the real SDL event path: clicks and fingers are
// pushed as SDL events into a running game, as a window would deliver them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app/Script.h"
#include "engine/platform/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "game/core/GameInput.h"
#include "game/core/MapInfo.h"
#include "game/net/RemoteConfig.h"
#include "game/progress/SaveData.h"
#include "game/run/GameManager.h"
#include "game/ui/HoldButton.h"
#include "game/ui/Pulse.h"
#include "game/ui/UIFactory.h"
#include "game/ui/UIManager.h"
#include "tests/support/GameSession.h"
#include "tests/support/TempDataDir.h"

namespace tw {
namespace {

// The visible button labelled text anywhere on the interface.
RectTransform* ButtonNamed(GameSession& s, const std::string& text) {
    // Buttons are looked up by object name, which here is the text on them. Null means either that
    // no such object exists or that it is hidden, so callers need not tell the two apart.
    RectTransform* rt = GameSession::Find(s.UI().Safe(), text);
    return rt && rt->GetObject()->ActiveInHierarchy() ? rt : nullptr;
}

// An ASSERT in a helper returns from the helper alone. When the button is missing the test is
// marked failed but carries on after the call.
void ClickButton(GameSession& s, const std::string& text) {
    RectTransform* rt = ButtonNamed(s, text);
    ASSERT_TRUE(rt) << "no visible button " << text;
    s.Click(rt);
}

bool Shown(GameSession& s, const std::string& screen) {
    RectTransform* rt = s.UI().Screen(screen);
    return rt && rt->GetObject()->ActiveInHierarchy();
}

class ScreensFlow : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each one has its own session. Fixed points in
    // the tests, such as (640, 360) for the middle, rest on this window size.
    GameSession s{1280, 720};
};

TEST_F(ScreensFlow, PlayFromAPlainStartOpensTheTutorialThenTrackSelectOnceItIsDone) {
    EXPECT_EQ(s.Game().State, GameState::Menu);
    EXPECT_TRUE(Shown(s, "Menu"));
    ClickButton(s, "ИГРАТЬ");
    EXPECT_EQ(s.Game().State, GameState::Playing);
    EXPECT_EQ(s.Game().MapIndex, MapInfo::TutorialIndex);
    EXPECT_TRUE(Shown(s, "HUD"));
    EXPECT_FALSE(Shown(s, "Menu"));

    // Skipping counts as finishing: the tutorial is saved as done and the game moves on to track
    // select, not back to the menu. That saved flag is what sends the second press of the same
    // button to track select.
    ClickButton(s, "ПРОПУСТИТЬ");
    EXPECT_TRUE(SaveData::TutorialDone());
    EXPECT_EQ(s.Game().State, GameState::MapSelect);
    EXPECT_TRUE(Shown(s, "MapSelect"));
    s.Back();
    EXPECT_EQ(s.Game().State, GameState::Menu);

    ClickButton(s, "ИГРАТЬ");
    EXPECT_EQ(s.Game().State, GameState::MapSelect);
    RectTransform* card = GameSession::Find(s.UI().CardsRoot(), "Card0");
    ASSERT_TRUE(card);
    s.Click(card);
    EXPECT_EQ(s.Game().State, GameState::Playing);
    EXPECT_EQ(s.Game().MapIndex, 0);
    EXPECT_TRUE(Shown(s, "HUD"));
}

// ИГРАТЬ and the update box breathe, and pressed they still shrink as every button does: the
// press rides on the swing.
TEST_F(ScreensFlow, PulsingButtonsShrinkWhilePressed) {
    s.Game().GoToMenu();
    RectTransform* update = GameSession::Find(s.UI().Root(), "Update");
    ASSERT_TRUE(update);
    update->GetObject()->SetActive(true);  // as a remote update notice shows it
    s.Frame();
    for (const char* name : {"ИГРАТЬ", "Update"}) {
        SCOPED_TRACE(name);
        RectTransform* rt = GameSession::Find(s.UI().Root(), name);
        ASSERT_TRUE(rt && rt->GetObject()->ActiveInHierarchy());
        const Pulse* pulse = rt->GetObject()->Get<Pulse>();
        ASSERT_TRUE(pulse);
        const Vec2 at = s.CentreOf(rt);
        s.MouseDown(at);
        // The swing keeps moving while the button is held, so each of the last 20 frames is
        // compared with the swing of that very frame: at a swing of 1.0 the scale must be 0.94.
        for (int i = 0; i < 40; ++i) {
            s.Frame();
            if (i < 20) continue;  // settled after 20 frames (0.33 s, eight time constants)
            EXPECT_NEAR(rt->GetObject()->LocalScale().x, 0.94f * pulse->Swing().x, 1e-4f) << i;
        }
        // The pulse alone goes no lower than 1 - Amount, so a scale under that shows that the
        // press is multiplied in.
        EXPECT_LT(rt->GetObject()->LocalScale().x, 1 - pulse->Amount) << "below the swing";
        s.MouseUp({640, 710});  // let go off the button: no click
        // Thirty frames let the press ease out completely, after which the scale must equal the
        // bare swing again.
        s.Frames(30);
        EXPECT_NEAR(rt->GetObject()->LocalScale().x, pulse->Swing().x, 1e-4f);
        EXPECT_EQ(s.Game().State, GameState::Menu);
    }
}

TEST_F(ScreensFlow, ALockedCardDoesNothing) {
    s.Game().GoToMapSelect();
    s.Frame();
    RectTransform* card = GameSession::Find(s.UI().CardsRoot(), "Card3");
    ASSERT_TRUE(card);
    // The lock is checked before the click, so the unchanged state afterwards can be put down to a
    // locked card.
    EXPECT_TRUE(GameSession::Find(card, "Lock"));
    s.Click(card);
    EXPECT_EQ(s.Game().State, GameState::MapSelect);
}

// The count of fingers on the control goes 1, 2, 1, 0, and the control reads as held until it
// reaches 0. A frame runs after each event because a pushed SDL event has no effect until the game
// polls it.
TEST_F(ScreensFlow, FingersOnAHoldControlKeepItHeldUntilTheLastLifts) {
    s.Game().StartMap(0);
    s.Frame();
    HoldButton* tuck = s.UI().Hold(Ctl::Tuck);
    ASSERT_TRUE(tuck);
    Vec2 c = s.CentreOf(tuck->GetObject()->Get<RectTransform>());
    s.FingerDown(1, c);
    s.Frame();
    EXPECT_TRUE(GameInput::Player.Get(Ctl::Tuck));
    // The second finger lands a little off the centre but still on the button, under its own id,
    // so it counts as a separate pointer.
    s.FingerDown(2, c + Vec2(20, 10));
    s.Frame();
    EXPECT_EQ(tuck->Pointers(), 2);
    s.FingerUp(1, c);
    s.Frame();
    EXPECT_TRUE(GameInput::Player.Get(Ctl::Tuck)) << "one finger still on it";
    // The remaining finger slides off: the control keeps it until it lifts.
    s.FingerMove(2, Vec2(640, 360));
    s.Frame();
    EXPECT_TRUE(GameInput::Player.Get(Ctl::Tuck));
    // The finger lifts in the middle of the screen, away from the button, and must still release
    // it: a hold ends by finger id, not by position.
    s.FingerUp(2, Vec2(640, 360));
    s.Frame();
    EXPECT_FALSE(GameInput::Player.Get(Ctl::Tuck));
    EXPECT_EQ(tuck->Pointers(), 0);
}

TEST_F(ScreensFlow, PauseAndResumeWithTheButtonsAndBack) {
    s.Game().StartMap(0);
    s.Frame();
    ClickButton(s, "II");
    EXPECT_EQ(s.Game().State, GameState::Paused);
    EXPECT_TRUE(Shown(s, "Pause"));
    EXPECT_FALSE(Shown(s, "HUD"));
    // The two clock readings are compared exactly, so even one small step during the ten paused
    // frames would fail.
    const double t = Time::GameTime;
    s.Frames(10);
    EXPECT_EQ(Time::GameTime, t) << "the simulation is frozen";
    ClickButton(s, "ПРОДОЛЖИТЬ");
    EXPECT_EQ(s.Game().State, GameState::Playing);
    EXPECT_TRUE(Shown(s, "HUD"));

    // Back works both ways here: it pauses a running game and resumes a paused one.
    s.Back();
    EXPECT_EQ(s.Game().State, GameState::Paused);
    s.Back();
    EXPECT_EQ(s.Game().State, GameState::Playing);

    s.FocusLost();
    s.Frame();
    EXPECT_EQ(s.Game().State, GameState::Paused) << "losing focus pauses";

    // Despite its label, this button leads from the pause to track select and not to the main
    // menu.
    ClickButton(s, "В МЕНЮ");
    EXPECT_EQ(s.Game().State, GameState::MapSelect);
}

TEST_F(ScreensFlow, BackFromEveryMenuState) {
    bool quit = false;
    // The hook is static and holds a reference to the local flag, so it has to be cleared before
    // this test returns. The body uses only EXPECT checks and helpers, so nothing leaves it early.
    GameManager::QuitHook = [&] { quit = true; };
    ClickButton(s, "ПОМОЩЬ");
    EXPECT_TRUE(Shown(s, "Help"));
    s.Back();
    EXPECT_FALSE(Shown(s, "Help"));
    EXPECT_TRUE(Shown(s, "Menu"));
    EXPECT_FALSE(quit) << "the first Back only closes the overlay";

    // Unlike an overlay, the skins screen takes the menu's place, so the menu is hidden until Back
    // restores it.
    ClickButton(s, "СКИНЫ");
    EXPECT_TRUE(Shown(s, "Skins"));
    EXPECT_FALSE(Shown(s, "Menu"));
    s.Back();
    EXPECT_TRUE(Shown(s, "Menu"));

    ClickButton(s, "НАСТРОЙКИ");
    EXPECT_TRUE(Shown(s, "Settings"));
    s.Back();
    EXPECT_FALSE(Shown(s, "Settings"));

    ClickButton(s, "ЗАДАНИЯ");
    EXPECT_TRUE(Shown(s, "Tasks"));
    s.Back();
    EXPECT_FALSE(Shown(s, "Tasks"));
    EXPECT_FALSE(quit);

    s.Back();
    EXPECT_TRUE(quit) << "Back on the menu leaves the game";
    GameManager::QuitHook = nullptr;
}

TEST_F(ScreensFlow, FinishingTrackZeroShowsItsStarsAndTheCardKeepsTheRecord) {
    SaveData::SetTutorialDone(true);
    s.Game().StartMap(0);
    s.Frame();
    ScriptPlayer script = TrackScript(0);
    const double start = Time::GameTime;
    // The limit of 1200 frames is 20 seconds at 60 frames a second, which keeps a run that never
    // finishes from hanging the test. The assertion after the loop tells a finish from a timeout.
    for (int i = 0; i < 60 * 20 && s.Game().State != GameState::Results; ++i) {
        // Script times count from the start of the run, hence the subtraction. Feeding comes
        // before the frame so that the input acts in that same frame.
        script.Feed(Time::GameTime - start);
        s.Frame();
    }
    ASSERT_EQ(s.Game().State, GameState::Results);
    EXPECT_TRUE(Shown(s, "Results"));
    const int total = s.Game().Score.Total();
    // The stars are worked out again from the map's own thresholds, so no fixed score is written
    // here. The save is new, so the best result must equal this run's total.
    const int stars = MapInfo::All()[0].StarsFor(total);
    EXPECT_GE(stars, 1);
    EXPECT_EQ(s.Game().LastStars(), stars);
    EXPECT_EQ(SaveData::Best(0), total);
    EXPECT_EQ(SaveData::Stars(0), stars);

    RectTransform* results = s.UI().Screen("Results");
    // Earned stars pop in one after another; after a second all are shown.
    s.Run(1.2f);
    for (int k = 0; k < 3; ++k) {
        RectTransform* holder = GameSession::Find(results, "StarHolder" + std::to_string(k));
        ASSERT_TRUE(holder);
        auto* star = GameSession::Find(holder, "Star")->GetObject()->Get<Image>();
        const Color c = star->GetColor();
        // Both sides are true or false, so the check works in both directions: with two stars,
        // holders 0 and 1 must have the lit colour and holder 2 must not. The scale below must be
        // 1 for unearned stars too.
        EXPECT_EQ(c.r == UIManager::StarOn.r && c.g == UIManager::StarOn.g, k < stars) << k;
        EXPECT_NEAR(star->GetObject()->LocalScale().x, 1.0f, 1e-3f) << k;
    }
    EXPECT_TRUE(s.UI().NextButton()->Interactable());

    s.Back();
    EXPECT_EQ(s.Game().State, GameState::MapSelect);
    RectTransform* card = GameSession::Find(s.UI().CardsRoot(), "Card0");
    ASSERT_TRUE(card);
    bool found = false;
    std::vector<Text*> texts;
    card->GetObject()->GetAllInChildren<Text>(texts);
    // The card has several labels, so the match is gathered over all of them and one is enough.
    for (Text* t : texts) found |= t->GetText() == "Рекорд: " + std::to_string(total);
    EXPECT_TRUE(found) << "the card shows the record";
    EXPECT_FALSE(GameSession::Find(s.UI().CardsRoot(), "Card1")->GetObject()->FindChild("Lock"))
        << "the next track is open";
}

TEST_F(ScreensFlow, HostileRemoteTextsLeaveTheMenuReadableAndOpenNothing) {
    std::string news(10000, 'x');
    // A space at 50, 110, 170 and so on leaves runs of 59 letters, so the text can wrap between
    // words yet each word is very long.
    for (size_t i = 50; i < news.size(); i += 60) news[i] = ' ';
    const std::string json = R"({"news":")" + news +
                             R"(<color=#B0FC0D><b><size=900>open \u0000\u202e",)" +
                             R"j("latestVersion":"9.9","apkUrl":"javascript:alert(1)",)j" +
                             R"("updateMessage":"<color=#ZZZ>ОБНОВИ"})";
    ASSERT_TRUE(RemoteConfig::Apply(json, false)) << "well-formed, so it is taken";
    // Bytes that are not UTF-8 make a document bad JSON: refused, the news stays.
    EXPECT_FALSE(RemoteConfig::Apply("{\"news\":\"\xff\xfe\"}", false));
    s.Game().GoToMenu();
    std::vector<std::string> opened;
    UIManager::OpenUrlHook = [&](const std::string& u) { opened.push_back(u); };
    s.Frames(3);
    EXPECT_TRUE(Shown(s, "Menu"));
    EXPECT_TRUE(s.Visible(GameSession::Find(s.UI().Screen("Menu"), "News")));
    RectTransform* update = GameSession::Find(s.UI().Screen("Menu"), "Update");
    ASSERT_TRUE(update);
    // The notice may or may not be on show, so it is clicked only when visible. The direct call
    // after it tries the link in either case.
    if (s.Visible(update)) s.Click(update);
    s.UI().OpenUpdateLink();
    EXPECT_TRUE(opened.empty()) << "a javascript: link is never opened";
    ClickButton(s, "ИГРАТЬ");
    EXPECT_EQ(s.Game().State, GameState::Playing) << "the menu still works";
    UIManager::OpenUrlHook = nullptr;
    // RemoteConfig is applied through static calls, so an empty document goes in last to keep
    // these texts out of later tests.
    RemoteConfig::Apply("{}", false);
}

// The laid-out glyphs of a label, in screen pixels.
std::vector<UIRect> GlyphsOnScreen(const Text* t) {
    // The two corners may change order on the way to screen space, so the smaller coordinate and
    // the absolute difference are taken. Corners at y 300 and 280 give Y 280 and height 20, never
    // a negative size.
    std::vector<UIRect> out;
    const RectTransform* rt = t->Rect();
    for (const LaidGlyph& g : t->Layout().Glyphs) {
        const Vec2 a = rt->LocalToScreen(g.Min), b = rt->LocalToScreen(g.Max);
        out.push_back(
            {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)});
    }
    return out;
}

// The slack applies to each side separately: a glyph one pixel over an edge passes, one two pixels
// over fails.
bool Inside(const UIRect& in, const UIRect& box) {
    constexpr float slack = 1.5f;  // pixel snapping
    return in.X >= box.X - slack && in.Y >= box.Y - slack &&
           in.X + in.Width <= box.X + box.Width + slack &&
           in.Y + in.Height <= box.Y + box.Height + slack;
}

// The active label under root whose text starts with prefix.
Text* LabelStarting(const RectTransform* root, const std::string& prefix) {
    std::vector<Text*> texts;
    root->GetObject()->GetAllInChildren<Text>(texts, false);
    for (Text* t : texts)
        if (t->GetText().starts_with(prefix)) return t;
    return nullptr;
}

// Whole words are appended until the length is reached, and it is counted in bytes. "ОБНОВИ ИГРУ "
// takes 22 bytes in UTF-8, so 10000 gives 455 copies and 10010 bytes. The word must not be empty,
// or the loop would never end.
std::string Repeated(const std::string& word, size_t chars) {
    std::string s;
    while (s.size() < chars) s += word;
    return s;
}

// A cached document of 10,000-character texts: each shows at most its cap, ends in "…" and
// stays inside its box, which clips; the name fits its card. At the two shapes of screen.
TEST(RemoteTexts, LongTextsAreCappedAndKeptInTheirBoxes) {
    const std::string name = Repeated("Очень длинное название ", 10000);
    // The doubled backslash leaves a backslash and an n in the document, which JSON reads as a
    // line break, so the hint also has thousands of bytes spread over many short lines.
    const std::string hint = Repeated("подсказка трассы\\n", 10000);
    const std::string message = Repeated("ОБНОВИ ИГРУ ", 10000);
    const std::string doc = R"({"latestVersion": "9.9", "apkUrl": "/tw.apk", "updateMessage": ")" +
                            message + R"(", "maps": [{"index": 0, "name": ")" + name +
                            R"(", "hint": ")" + hint + R"("}]})";
    const std::pair<int, int> sizes[] = {{1280, 720}, {1024, 768}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        TempDataDir data;
        // The cache has to be on disk before the session starts, since it is read at that point.
        // The temporary stream closes at the end of this statement, so the file is complete by
        // then.
        std::ofstream(data.File("remote_config.json")) << doc;  // as a fetch left it
        GameSession s(w, h, false, data.Dir());
        // The full name is kept in the map data; the cap applies only to what the labels show.
        ASSERT_EQ(MapInfo::All()[0].Name, name) << "the cache applied at start";
        s.Frames(3);

        // text, its cap, the box that holds it and clips it (null: its own rectangle).
        auto check = [&](Text* t, size_t cap, const RectTransform* box, const char* what) {
            SCOPED_TRACE(what);
            ASSERT_TRUE(t);
            std::vector<uint32_t> cps;
            // The cap is in characters, not bytes: "Очень" is 5 code points but 10 bytes. The one
            // extra allowed below is the ellipsis, so a cap of 40 would permit 41.
            DecodeUtf8(t->GetText(), cps);
            EXPECT_LE(cps.size(), cap + 1);
            EXPECT_TRUE(t->GetText().ends_with("…"));
            if (box) {
                EXPECT_TRUE(box->GetObject()->Get<RectMask>()) << "the box clips";
            }
            const UIRect frame = (box ? box : t->Rect())->ScreenRect();
            const std::vector<UIRect> glyphs = GlyphsOnScreen(t);
            // With no glyphs the loop below would pass without checking anything.
            ASSERT_FALSE(glyphs.empty());
            for (const UIRect& g : glyphs) ASSERT_TRUE(Inside(g, frame)) << "a glyph outside";
        };

        const RectTransform* menu = s.UI().Screen("Menu");
        const RectTransform* update = GameSession::Find(menu, "Update");
        ASSERT_TRUE(s.Visible(update));
        check(LabelStarting(update, "ОБНОВИ"), UIFactory::RemoteTextMaxCharacters, update,
              "update notice");

        s.Game().GoToMapSelect();
        s.Frames(3);
        const RectTransform* card = GameSession::Find(s.UI().CardsRoot(), "Card0");
        ASSERT_TRUE(card);
        Text* cardName = LabelStarting(card, "Очень");
        check(cardName, UIFactory::NameMaxCharacters, card, "card name");
        // The check above held the name to the card as a whole; this one is stricter and holds
        // each glyph to the label's own rectangle.
        for (const UIRect& g : GlyphsOnScreen(cardName))
            EXPECT_TRUE(Inside(g, cardName->Rect()->ScreenRect())) << "the name keeps its line";

        s.Game().StartMap(0);
        s.Frames(3);
        const RectTransform* hud = s.UI().Screen("HUD");
        const RectTransform* hintBox = GameSession::Find(hud, "HintBg");
        ASSERT_TRUE(s.Visible(hintBox));
        check(LabelStarting(hintBox, "подсказка"), UIFactory::RemoteTextMaxCharacters, hintBox,
              "hint");
        // No clipping box is given for this label, so no mask is required and its glyphs are
        // measured against its own rectangle.
        check(LabelStarting(hud, "Очень"), UIFactory::NameMaxCharacters, nullptr, "HUD name");
        s.Game().GoToMenu();
    }
    RemoteConfig::Apply("{}", false);
}

}  // namespace
}  // namespace tw
