// The dialogs and the menu fitted to every shape of window the game meets, the resizable
// desktop window's square and upright ones included: a dialog's dimmer covers the whole
// window while the dialog itself stays inside the safe area, and the menu's and the pause's
// labels keep to one line, those of one row at one size.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/MapInfo.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"
#include "tests/support/GameSession.h"

namespace tw {
namespace {

// A window size with its unsafe margins. A shape listed without margins gets zeros and counts as
// safe from edge to edge. Initialisers follow declaration order, so 90, 0, 90 means left, bottom
// and right, with top left at zero.
struct Shape {
    const char* name;
    int w, h;
    // Pixels unsafe on each side: left, bottom, right, top.
    float l = 0, b = 0, r = 0, t = 0;
};

class ScreensFit : public ::testing::TestWithParam<Shape> {
protected:
    // The safe area is set before the test body builds its GameSession. The 2340x1080 notch shape
    // gives x 90 and width 2340 - 90 - 90 = 2160; the upright notch gives y 60 and height 1920 -
    // 60 - 120 = 1740.
    void SetUp() override {
        const Shape sh = GetParam();
        if (sh.l + sh.b + sh.r + sh.t > 0)
            Screen::Safe = {sh.l, sh.b, static_cast<float>(sh.w) - sh.l - sh.r,
                            static_cast<float>(sh.h) - sh.b - sh.t};
    }
    // Screen::Safe is static and SetUp leaves it alone for shapes without margins, so a notch not
    // cleared here would carry over into the next shape.
    void TearDown() override { Screen::Safe = {}; }
};

// Touching edges count as inside, with half a pixel of tolerance on each side: an inner left edge
// at -0.4 passes against 0, one at -0.6 does not.
bool Inside(const UIRect& inner, const UIRect& outer) {
    return inner.X >= outer.X - 0.5f && inner.Y >= outer.Y - 0.5f &&
           inner.XMax() <= outer.XMax() + 0.5f && inner.YMax() <= outer.YMax() + 0.5f;
}

std::string Show(const UIRect& r) {
    // Appended, not a literal put in front of a temporary: GCC 12 at -O3 warns on that.
    std::string s = "(";
    s += std::to_string(r.X) + ", " + std::to_string(r.Y) + ") to (";
    s += std::to_string(r.XMax()) + ", " + std::to_string(r.YMax()) + ")";
    return s;
}

TEST_P(ScreensFit, EveryDialogDimsTheWholeWindowAndFitsTheSafeArea) {
    const Shape sh = GetParam();
    GameSession s(sh.w, sh.h);
    const UIRect window{0, 0, static_cast<float>(sh.w), static_cast<float>(sh.h)};
    struct Dialog {
        const char* screen;
        std::function<void()> open;
    };
    // The openers run in this order within one session, so each has to reach its dialog from
    // whatever the one before left behind. Pause needs a map already started, and the last three
    // return to the menu first.
    const Dialog dialogs[] = {
        {"Pause",
         [&] {
             s.Game().StartMap(0);
             s.Frame();
             s.Game().Pause();
         }},
        {"Results",
         [&] { s.UI().ShowResults(MapInfo::All()[0], 900, 2, 900, true, true, 0, "Сальто"); }},
        {"Tasks",
         [&] {
             s.Game().GoToMenu();
             s.UI().ShowTasks();
         }},
        {"Settings",
         [&] {
             s.Game().GoToMenu();
             s.UI().ShowSettings();
         }},
        {"Help",
         [&] {
             s.Game().GoToMenu();
             s.UI().ShowHelp();
         }},
    };
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.screen);
        d.open();
        s.Frames(6, 0.1f);
        RectTransform* screen = s.UI().Screen(d.screen);
        // A missing screen ends the whole test here, so the pointers below are not null when they
        // are used.
        ASSERT_TRUE(screen && screen->GetObject()->ActiveInHierarchy());
        RectTransform* dim = GameSession::Find(screen, "Dim");
        RectTransform* panel = GameSession::Find(screen, "Panel");
        ASSERT_TRUE(dim && panel);
        EXPECT_TRUE(dim->GetObject()->ActiveInHierarchy());
        // The arguments are turned round on purpose: the window must lie inside the dimmer, which
        // may therefore reach beyond it.
        EXPECT_TRUE(Inside(window, dim->ScreenRect()))
            << "the dimmer spans " << Show(dim->ScreenRect());
        EXPECT_TRUE(Inside(panel->ScreenRect(), s.UI().Safe()->ScreenRect()))
            << "the dialog spans " << Show(panel->ScreenRect());
    }
}

TEST_P(ScreensFit, MenuLabelsKeepToOneLineAndTheSmallRowReadsAtOneSize) {
    const Shape sh = GetParam();
    GameSession s(sh.w, sh.h);
    s.Game().GoToMenu();
    s.Frames(4, 0.1f);
    RectTransform* menu = s.UI().Screen("Menu");
    // Gives null for a missing button as well as for one without a Text below it, and the loop
    // asserts on that before reading any layout.
    auto label = [&](const char* button) -> const Text* {
        RectTransform* b = GameSession::Find(menu, button);
        return b ? b->GetObject()->GetInChildren<Text>() : nullptr;
    };
    for (const char* button :
         {"ИГРАТЬ", "СВОБОДНЫЙ РЕЖИМ", "ЗАДАНИЯ", "СКИНЫ", "ОБУЧЕНИЕ", "ПОМОЩЬ", "НАСТРОЙКИ"}) {
        const Text* t = label(button);
        ASSERT_TRUE(t) << button;
        EXPECT_EQ(t->Layout().Lines.size(), 1u) << button;
        EXPECT_FALSE(t->Layout().BrokeWord) << button;
    }
    // These labels are read without a null check because the loop above has already asserted all
    // three. The sizes are compared exactly, so a nearly equal one fails.
    const float size = label("ПОМОЩЬ")->Layout().FontSize;
    EXPECT_EQ(label("ОБУЧЕНИЕ")->Layout().FontSize, size);
    EXPECT_EQ(label("НАСТРОЙКИ")->Layout().FontSize, size);
    // Still a readable size: at least 16 of the 1080 reference units of height.
    EXPECT_GE(size, 16.0f);
}

TEST_P(ScreensFit, PauseSettingsKeepToOneLineAtEveryValue) {
    const Shape sh = GetParam();
    GameSession s(sh.w, sh.h);
    s.Game().StartMap(0);
    s.Frame();
    s.Game().Pause();
    s.Frames(4, 0.1f);
    // The labels are gathered once and only their texts are read again each round, so a refresh
    // has to change the same Text objects in place.
    std::vector<Text*> texts;
    s.UI().Screen("Pause")->GetObject()->GetAllInChildren<Text>(texts);
    int seen = 0;
    // Every gravity and slow-motion value, "ГРАВИТАЦИЯ: ТЯЖЁЛАЯ 150%" the longest.
    const int values = static_cast<int>(GameManager::GravityNames.size());
    // One loop steps both settings, and its length is the number of gravity values. A longer
    // slow-motion list would have values that never get a turn.
    ASSERT_GE(values, static_cast<int>(GameManager::SlowNames.size()));
    for (int k = 0; k < values; ++k) {
        for (const Text* t : texts) {
            const std::string& text = t->GetText();
            if (text.starts_with("ГРАВИТАЦИЯ") || text.starts_with("ЗАМЕДЛЕНИЕ")) {
                ++seen;
                EXPECT_EQ(t->Layout().Lines.size(), 1u) << text;
            }
        }
        // Stepping comes after the check, so the first round covers the values the session started
        // with. The refresh and the frame then bring the labels up to date for the next round.
        s.Game().CycleGravity();
        s.Game().CycleSlow();
        s.UI().RefreshToggles();
        s.Frame();
    }
    // Without this count the test would pass even if no label matched the prefixes. Two labels are
    // due per round, so five values would have to give ten.
    EXPECT_EQ(seen, 2 * values);
}

// Eight shapes by three tests make 24 cases. The shape's name becomes part of the test's name,
// where gtest takes only letters, digits and underscores and wants no duplicates.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ScreensFit,
    ::testing::Values(Shape{"1280x720", 1280, 720}, Shape{"2340x1080_notch", 2340, 1080, 90, 0, 90},
                      Shape{"1024x768", 1024, 768}, Shape{"1280x1024", 1280, 1024},
                      Shape{"2560x1080", 2560, 1080}, Shape{"1000x1000", 1000, 1000},
                      Shape{"1080x1920", 1080, 1920},
                      Shape{"1080x1920_notch", 1080, 1920, 0, 60, 0, 120}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw
