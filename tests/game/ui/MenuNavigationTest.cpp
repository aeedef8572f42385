// The game with a game controller alone, and with the keyboard alone: from the menu to a
// track, a jump and a somersault, pause, and back to the menu, every step through SDL events
// pushed into the running game (controller events from SDL's virtual pad).
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/platform/Gamepad.h"
#include "engine/platform/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Navigator.h"
#include "game/athlete/PlayerController.h"
#include "game/core/GameInput.h"
#include "game/core/MapInfo.h"
#include "game/fx/Sfx.h"
#include "game/progress/SaveData.h"
#include "game/progress/SkinSlot.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"
#include "tests/support/GameSession.h"

namespace tw {
namespace {

// Plays through key and pad events sent to a GameSession, then reads the outcome from the
// navigator's selected button, the game's state and the saved settings. Hands wraps the same moves
// for either device, so the parameterised tests run one script twice; the later tests send their
// events directly. Buttons are told apart by object name, which for many of them is the Russian
// label. The order of presses matters: a first arrow press on a fresh menu only shows the ring, so
// a tap is spent on that before moves are counted.
std::string SelectedName(GameSession& s) {
    Button* b = s.UI().Nav()->Selected();
    // The placeholder lets a failed comparison print something readable when no button is
    // selected.
    return b ? b->GetObject()->name : "(none)";
}

// A selection can exist while the ring is hidden, so the name alone is not enough: the ring must
// be active too and sit on that button.
bool RingOver(GameSession& s, const std::string& name) {
    RectTransform* ring = GameSession::Find(s.UI().Root(), "FocusRing");
    Button* b = s.UI().Nav()->Selected();
    if (!ring || !ring->GetObject()->ActiveInHierarchy() || !b || b->GetObject()->name != name)
        return false;
    // Compares centres only, with less than 2 pixels between them; the ring's size is not checked.
    const Vec2 d = s.CentreOf(ring) - s.CentreOf(RectOf(b->GetObject()));
    return glm::length(d) < 2.0f;
}

// One way of playing: how a hand says each thing.
struct Hands {
    const char* name;
    // Tells SetUp to plug in the virtual pad before the test begins.
    bool pad;
    std::function<void(GameSession&)> up, down, right, submit, pause, back;
    // Takes the state of the button instead of tapping it, because the length of the hold decides
    // the jump and the somersault.
    std::function<void(GameSession&, bool)> tuck;
};

// GoogleTest finds this by argument lookup and prints the name for the parameter; otherwise it
// would dump the struct's raw bytes.
void PrintTo(const Hands& h, std::ostream* os) {
    *os << h.name;
}

void PadTap(GameSession& s, SDL_GameControllerButton b) {
    s.PadTap(b);
}

const Hands PadHands{"pad",
                     true,
                     [](GameSession& s) { PadTap(s, SDL_CONTROLLER_BUTTON_DPAD_UP); },
                     [](GameSession& s) { PadTap(s, SDL_CONTROLLER_BUTTON_DPAD_DOWN); },
                     [](GameSession& s) { PadTap(s, SDL_CONTROLLER_BUTTON_DPAD_RIGHT); },
                     [](GameSession& s) { PadTap(s, SDL_CONTROLLER_BUTTON_A); },
                     [](GameSession& s) { PadTap(s, SDL_CONTROLLER_BUTTON_START); },
                     [](GameSession& s) { PadTap(s, SDL_CONTROLLER_BUTTON_B); },
                     [](GameSession& s, bool on) { s.PadButton(SDL_CONTROLLER_BUTTON_X, on); }};

const Hands KeyHands{"keyboard",
                     false,
                     [](GameSession& s) { s.KeyTap(SDL_SCANCODE_UP, SDLK_UP); },
                     [](GameSession& s) { s.KeyTap(SDL_SCANCODE_DOWN, SDLK_DOWN); },
                     [](GameSession& s) { s.KeyTap(SDL_SCANCODE_RIGHT, SDLK_RIGHT); },
                     [](GameSession& s) { s.KeyTap(SDL_SCANCODE_RETURN, SDLK_RETURN); },
                     [](GameSession& s) { s.KeyTap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); },
                     [](GameSession& s) { s.Back(); },
                     [](GameSession& s, bool on) { s.Key(SDL_SCANCODE_D, SDLK_d, on); }};

class MenuNavigation : public ::testing::TestWithParam<Hands> {
protected:
    // The session member is built before this runs. The two frames at the end let the menu and the
    // pad's arrival be handled before the first tap.
    void SetUp() override {
        SaveData::SetTutorialDone(true);
        s.Game().GoToMenu();
        if (GetParam().pad) s.PlugPad();
        s.Frames(2);
    }
    GameSession s{1280, 720};
};

TEST_P(MenuNavigation, FromTheMenuToASomersaultAndBackAlone) {
    const Hands& h = GetParam();
    ASSERT_EQ(s.Game().State, GameState::Menu);
    EXPECT_EQ(SelectedName(s), "ИГРАТЬ");
    // The mouse has not been used, so this first submit clicks at once, where a first move would
    // only show the ring.
    h.submit(s);
    ASSERT_EQ(s.Game().State, GameState::MapSelect);
    EXPECT_EQ(SelectedName(s), "Card0") << "track select opens on the first open card";
    EXPECT_TRUE(RingOver(s, "Card0"));
    // Over to the second card, which is locked: a click there only thuds.
    h.right(s);
    EXPECT_EQ(SelectedName(s), "Card1");
    h.submit(s);
    EXPECT_EQ(s.Game().State, GameState::MapSelect);
    RectTransform* back = GameSession::Find(s.UI().Screen("MapSelect"), "◄ НАЗАД");
    ASSERT_TRUE(back);
    h.up(s);
    EXPECT_EQ(SelectedName(s), "◄ НАЗАД");
    // Down from the back button lands on the first card, not on Card1 from which the selection
    // went up.
    h.down(s);
    EXPECT_EQ(SelectedName(s), "Card0");
    h.submit(s);
    ASSERT_EQ(s.Game().State, GameState::Playing);
    ASSERT_EQ(s.Game().MapIndex, 0);
    EXPECT_EQ(s.UI().Nav()->Scope(), nullptr) << "play has no menu to move in";
    EXPECT_FALSE(GameSession::Find(s.UI().Root(), "FocusRing")->GetObject()->ActiveSelf());

    // Track 0's opening: the forward jump, then a somersault off the first trampoline,
    // judged on the next bounce.
    PlayerController* p = s.Game().Player;
    ASSERT_TRUE(p);
    const double start = Time::GameTime;
    // Takes a moment counted from `start`, not a duration: until(2.25) followed by until(2.70)
    // holds the tuck for about 0.45 s. It also stops when play ends, since a run that finished
    // early might otherwise keep the loop waiting in another state.
    auto until = [&](double t) {
        while (Time::GameTime - start < t && s.Game().State == GameState::Playing) s.Frame();
    };
    until(1.0);
    EXPECT_EQ(p->State(), PlayerState::Standing);
    // A press one frame long is enough to leave the trampoline; releasing it at once keeps this
    // tuck apart from the one that turns the somersault.
    h.tuck(s, true);
    s.Frame();
    h.tuck(s, false);
    s.Frame();
    EXPECT_EQ(p->State(), PlayerState::Airborne) << "the jump";
    until(2.25);
    h.tuck(s, true);
    until(2.70);
    h.tuck(s, false);
    // Leaves 1.3 s after the release for the landing, and the points must still be pending then,
    // not yet banked.
    until(4.0);
    ASSERT_EQ(s.Game().State, GameState::Playing);
    EXPECT_EQ(s.Game().Score.BestTrick(), "Сальто вперёд");
    EXPECT_EQ(s.Game().Score.Pending(), 100);

    h.pause(s);
    ASSERT_EQ(s.Game().State, GameState::Paused);
    EXPECT_EQ(SelectedName(s), "ПРОДОЛЖИТЬ");
    EXPECT_TRUE(RingOver(s, "ПРОДОЛЖИТЬ"));
    // Copied after the jump and the tuck, which have already been counted, so only presses made on
    // the pause screen could make a difference.
    const auto presses = GameInput::Player.Presses;
    for (int i = 0; i < 4; ++i) h.down(s);  // gravity, slow motion, again, to the menu
    EXPECT_EQ(SelectedName(s), "В МЕНЮ");
    EXPECT_TRUE(RingOver(s, "В МЕНЮ"));
    EXPECT_EQ(GameInput::Player.Presses, presses) << "moving on the pause screen steers nothing";
    EXPECT_EQ(s.Game().State, GameState::Paused);
    h.submit(s);
    EXPECT_EQ(s.Game().State, GameState::MapSelect) << "leaving the run goes to track select";
    EXPECT_EQ(SelectedName(s), "Card0");
    h.back(s);
    EXPECT_EQ(s.Game().State, GameState::Menu);
    EXPECT_EQ(SelectedName(s), "ИГРАТЬ");
}

TEST_P(MenuNavigation, OverlaysOpenOnTheirButtonAndBackClosesThem) {
    const Hands& h = GetParam();
    // The first press shows the ring on ИГРАТЬ; then free mode, tasks, skins, and the row of
    // three below, help in its middle.
    h.down(s);
    EXPECT_EQ(SelectedName(s), "ИГРАТЬ");
    // Sent from the keyboard in both runs, the pad's included.
    s.KeyTap(SDL_SCANCODE_SPACE, SDLK_SPACE);  // grab in play, nothing in a menu
    EXPECT_EQ(s.Game().State, GameState::Menu);
    for (int i = 0; i < 4; ++i) h.down(s);
    EXPECT_EQ(SelectedName(s), "ПОМОЩЬ");
    ASSERT_TRUE(Sfx::I);
    // Read before the click: the value is the number the next sound will get, and its remainder by
    // SourceCount is the source that plays it.
    const uint32_t played = Sfx::I->Next();
    h.submit(s);
    ASSERT_TRUE(s.Visible(s.UI().Screen("Help")));
    ASSERT_EQ(Sfx::I->Next(), played + 1) << "one sound";
    EXPECT_EQ(Sfx::I->Source(static_cast<int>(played % Sfx::SourceCount))->Clip(),
              Sfx::I->Clips()[3])
        << "the click a pointer's click plays";
    EXPECT_EQ(SelectedName(s), "ПОНЯТНО");
    h.up(s);
    EXPECT_EQ(SelectedName(s), "ПОНЯТНО") << "the menu under the help is out of reach";
    h.back(s);
    EXPECT_FALSE(s.Visible(s.UI().Screen("Help")));
    EXPECT_EQ(s.Game().State, GameState::Menu);
    EXPECT_EQ(SelectedName(s), "ПОМОЩЬ") << "the menu keeps its place";

    // The selection is back on help, the middle of its row, so one step right reaches the
    // settings.
    h.right(s);
    h.submit(s);
    ASSERT_TRUE(s.Visible(s.UI().Screen("Settings")));
    EXPECT_EQ(SelectedName(s), "ГОТОВО");
    // Remembered so that the check holds whichever way the setting starts.
    const bool sound = SaveData::Sound();
    // Eight settings above the button, the sound first.
    for (int i = 0; i < 8; ++i) h.up(s);
    // rfind from position 0 is a starts-with test, so whatever follows the word in the button's
    // name does not matter.
    EXPECT_EQ(SelectedName(s).rfind("ЗВУК", 0), 0u) << SelectedName(s);
    h.submit(s);
    EXPECT_EQ(SaveData::Sound(), !sound) << "the toggle took the click";
    // The toggle keeps the selection, so the same eight steps lead back down to the button that
    // closes the screen.
    for (int i = 0; i < 8; ++i) h.down(s);
    h.submit(s);
    EXPECT_FALSE(s.Visible(s.UI().Screen("Settings")));
}

INSTANTIATE_TEST_SUITE_P(Hands, MenuNavigation, ::testing::Values(PadHands, KeyHands),
                         [](const auto& info) { return std::string(info.param.name); });

// Key downs and ups that all arrive before one frame (presses 12 ms apart): each press is one
// step, in the order pressed, and so is each Escape.
TEST(MenuNavigationQuick, EveryPressWithinAFrameIsAStep) {
    GameSession s{1280, 720};
    s.Game().GoToMenu();
    s.Frames(2);
    s.KeyTap(SDL_SCANCODE_DOWN, SDLK_DOWN);  // shows the ring on ИГРАТЬ
    Button* play = GameSession::Find(s.UI().Root(), "ИГРАТЬ")->GetObject()->Get<Button>();
    // Queues every down and up first and runs a single frame after them, so the game meets the
    // whole list at once.
    auto taps = [&](std::initializer_list<std::pair<int, int>> keys) {
        for (auto [scan, code] : keys) {
            s.Key(scan, code, true);
            s.Key(scan, code, false);
        }
        s.Frame();
    };
    const std::pair<int, int> down{SDL_SCANCODE_DOWN, SDLK_DOWN}, up{SDL_SCANCODE_UP, SDLK_UP},
        enter{SDL_SCANCODE_RETURN, SDLK_RETURN}, escape{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE};
    struct Case {
        const char* what;
        // The list does not own its elements: they live as long as the `cases` array, so a Case
        // must not be copied out and kept beyond it.
        std::initializer_list<std::pair<int, int>> keys;
        const char* want;
    };
    // From ИГРАТЬ three steps pass free mode and tasks and reach skins. If presses of one key were
    // merged, that case would stop at free mode; the second case needs the up to be taken as well,
    // 2 - 1 = 1 step.
    const Case cases[] = {
        {"three downs", {down, down, down}, "СКИНЫ"},
        {"two downs and an up", {down, down, up}, "СВОБОДНЫЙ РЕЖИМ"},
        {"one down", {down}, "СВОБОДНЫЙ РЕЖИМ"},
    };
    for (const Case& c : cases) {
        // Each case starts from the same button, otherwise its steps would add to those of the
        // case before.
        ASSERT_TRUE(s.UI().Nav()->Select(play));
        taps(c.keys);
        EXPECT_EQ(SelectedName(s), c.want) << c.what;
        EXPECT_EQ(s.Game().State, GameState::Menu) << c.what;
    }
    // A move then a click: the button moved to is the one clicked.
    ASSERT_TRUE(s.UI().Nav()->Select(play));
    // If Enter were handled before the move, ИГРАТЬ would be clicked and free mode would not
    // start.
    taps({down, enter});
    ASSERT_EQ(s.Game().State, GameState::Playing);
    EXPECT_EQ(s.Game().MapIndex, MapInfo::FreeIndex);
    // Escape twice: paused, and on at once again.
    taps({escape, escape});
    // Two presses merged into one would leave the game paused here. The single Escape that follows
    // shows that an odd count does pause.
    EXPECT_EQ(s.Game().State, GameState::Playing);
    taps({escape});
    EXPECT_EQ(s.Game().State, GameState::Paused);
}

// The first key or pad press after the mouse was used only shows the ring where the selection
// is, Enter and A included; the next one acts.
TEST(MenuNavigationQuick, TheFirstPressAfterTheMouseOnlyShowsTheRing) {
    const std::pair<const char*, std::function<void(GameSession&)>> presses[] = {
        {"Enter", [](GameSession& s) { s.KeyTap(SDL_SCANCODE_RETURN, SDLK_RETURN); }},
        {"keypad Enter", [](GameSession& s) { s.KeyTap(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER); }},
        {"pad A", [](GameSession& s) { s.PadTap(SDL_CONTROLLER_BUTTON_A); }},
        {"Up", [](GameSession& s) { s.KeyTap(SDL_SCANCODE_UP, SDLK_UP); }},
    };
    for (const auto& [what, press] : presses) {
        SCOPED_TRACE(what);
        // Each press gets its own session, because the case ends with a track running.
        GameSession s{1280, 720};
        s.PlugPad();
        s.Game().GoToMenu();
        s.Frames(2);
        // The first tap shows the ring and the second moves it off ИГРАТЬ. With the selection away
        // from the menu's opening button, a ring that comes back in the right place cannot be
        // mistaken for a reset.
        s.KeyTap(SDL_SCANCODE_DOWN, SDLK_DOWN);
        s.KeyTap(SDL_SCANCODE_DOWN, SDLK_DOWN);
        ASSERT_TRUE(RingOver(s, "СВОБОДНЫЙ РЕЖИМ"));
        s.MouseMove({1000, 650});  // over the demo, no button there
        s.Frame();
        s.MouseMove({1010, 640});
        s.Frame();
        // The ring has to be gone before the press, or the checks after it would pass without the
        // press doing anything.
        ASSERT_FALSE(s.UI().Nav()->RingShown()) << "the mouse hides the ring";
        press(s);
        EXPECT_TRUE(RingOver(s, "СВОБОДНЫЙ РЕЖИМ")) << "shown where it was";
        EXPECT_EQ(s.Game().State, GameState::Menu) << "nothing clicked";
        // The keyboard's Enter follows every kind of press, so after the pad's A it also shows
        // that the ring brought up by one device serves the other.
        s.KeyTap(SDL_SCANCODE_RETURN, SDLK_RETURN);
        EXPECT_EQ(s.Game().State, GameState::Playing) << "the next Enter clicks";
        EXPECT_EQ(s.Game().MapIndex, MapInfo::FreeIndex);
    }
}

TEST(MenuNavigationPad, APadPluggedInMidRunPlaysAndOnePulledOutLetsGo) {
    GameSession s{1280, 720};
    SaveData::SetTutorialDone(true);
    s.Game().StartMap(0);
    s.Run(1.2f);
    PlayerController* p = s.Game().Player;
    ASSERT_TRUE(p);
    ASSERT_EQ(p->State(), PlayerState::Standing);
    s.PlugPad();
    // The pad's arrival is an event, so a frame has to run before the connection is counted or its
    // buttons are used.
    s.Frame();
    EXPECT_EQ(Gamepad::Connected(), 1);
    s.PadButton(SDL_CONTROLLER_BUTTON_X, true);
    s.Frames(2);
    EXPECT_EQ(p->State(), PlayerState::Airborne) << "the new pad's tuck jumps";
    EXPECT_TRUE(GameInput::Player.Get(Ctl::Tuck));
    // The tuck button is still down and no release is sent, so letting go has to come from the
    // disconnection itself.
    s.UnplugPad();
    s.Frame();
    EXPECT_EQ(Gamepad::Connected(), 0);
    EXPECT_FALSE(GameInput::Player.Get(Ctl::Tuck)) << "a pad pulled out lets go";
    // Plugged in again to show that a second connection in the same run works like the first.
    s.PlugPad();
    s.Frame();
    s.PadTap(SDL_CONTROLLER_BUTTON_B);  // B arches in play: no pause, no leaving
    EXPECT_EQ(s.Game().State, GameState::Playing);
    s.PadTap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(s.Game().State, GameState::Paused);
    s.PadTap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(s.Game().State, GameState::Playing) << "B outside play is Back: it resumes";
}

// The focus ring drawn for real on the menu, track select, the pause dialog and the help
// (with its pad line), kept as build/screen_nav_<name>_<w>x<h>.png to be looked at.
TEST(MenuNavigationLook, TheRingIsDrawnAroundTheSelection) {
    // One size: the other screen sizes are drawn by the screens' own look test.
    for (auto [w, h] : {std::pair{1280, 720}}) {
        GameSession s(w, h, true);
        // Skipping returns from the whole test, so without a context no picture is written and no
        // pixel is read.
        if (!s.Rendering()) GTEST_SKIP() << "no GLES 3 context";
        SaveData::SetTutorialDone(true);
        const std::string tag = std::to_string(w) + "x" + std::to_string(h);
        auto shot = [&](const std::string& name) {
            s.Frames(2, 0.1f);  // panels fade in
            EXPECT_TRUE(s.Screenshot(std::string(TW_BINARY_DIR) + "/screen_nav_" + name + "_" +
                                     tag + ".png"));
        };
        s.Game().GoToMenu();
        s.Frame();
        s.KeyTap(SDL_SCANCODE_DOWN, SDLK_DOWN);  // shows the ring on ИГРАТЬ
        s.KeyTap(SDL_SCANCODE_DOWN, SDLK_DOWN);
        ASSERT_EQ(SelectedName(s), "СВОБОДНЫЙ РЕЖИМ");
        shot("menu");
        // Just outside the button's left edge, on the ring: lime.
        RectTransform* sel = RectOf(s.UI().Nav()->Selected()->GetObject());
        // A frame drawn after the screenshot, so the pixels read next and the rectangle taken
        // after them belong to the same state.
        s.Frame();
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(s.ReadFrame(rgba));
        const UIRect r = sel->ScreenRect();
        // Scales lengths given for a screen 1080 high: at 720 it is 0.667, so 6 units become 4
        // pixels.
        const float k = static_cast<float>(h) / 1080.0f;
        const int x = static_cast<int>(r.X - 6 * k), y = static_cast<int>(r.Y + r.Height / 2);
        // Four bytes a pixel, so at a width of 1280 the pixel x = 100, y = 200 starts at (200 *
        // 1280 + 100) * 4 = 1024400. The y from ScreenRect is used as it stands, without a flip.
        const size_t i = (static_cast<size_t>(y) * w + x) * 4;
        // Lime is told by strong green with little blue; the limits are loose enough for some
        // blending at the ring's edge.
        EXPECT_GT(rgba[i + 1], 200) << "ring green at " << x << "," << y;
        EXPECT_LT(rgba[i + 2], 90) << "ring blue";

        // From free mode three steps pass tasks and skins and stop on help, which Enter then
        // opens.
        s.KeyTap(SDL_SCANCODE_DOWN, SDLK_DOWN);
        s.KeyTap(SDL_SCANCODE_DOWN, SDLK_DOWN);
        s.KeyTap(SDL_SCANCODE_DOWN, SDLK_DOWN);
        s.KeyTap(SDL_SCANCODE_RETURN, SDLK_RETURN);
        ASSERT_TRUE(s.Visible(s.UI().Screen("Help")));
        shot("help");
        s.Back();
        s.Game().GoToMapSelect();
        // Keys were used last, so the ring is already up and this press moves, from Card0 to the
        // card below it.
        s.KeyTap(SDL_SCANCODE_DOWN, SDLK_DOWN);
        ASSERT_EQ(SelectedName(s), "Card5");
        shot("mapselect");

        s.Game().StartMap(0);
        s.Frames(10);
        s.KeyTap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        ASSERT_EQ(s.Game().State, GameState::Paused);
        // Three steps from ПРОДОЛЖИТЬ pass gravity and slow motion and stop on the restart button,
        // one short of the way to the menu.
        s.KeyTap(SDL_SCANCODE_DOWN, SDLK_DOWN);
        s.KeyTap(SDL_SCANCODE_DOWN, SDLK_DOWN);
        s.KeyTap(SDL_SCANCODE_DOWN, SDLK_DOWN);
        ASSERT_EQ(SelectedName(s), "ЗАНОВО");
        shot("pause");
    }
}

TEST(MenuNavigationScreens, EachScreenOpensOnItsButton) {
    GameSession s{1280, 720};
    s.PlugPad();
    UIManager& ui = s.UI();
    const MapInfo& info = MapInfo::All()[0];
    struct Case {
        const char* what;
        std::function<void()> open;
        const char* want;
    };
    // The cases share one session and run in this order; the replay case resumes the run that the
    // pause case started, so it cannot stand before it or alone.
    const Case cases[] = {
        {"menu", [&] { s.Game().GoToMenu(); }, "ИГРАТЬ"},
        {"tasks", [&] { ui.ShowTasks(); }, "ГОТОВО"},
        {"settings", [&] { ui.ShowSettings(); }, "ГОТОВО"},
        {"help", [&] { ui.ShowHelp(); }, "ПОНЯТНО"},
        {"track select", [&] { s.Game().GoToMapSelect(); }, "Card0"},
        {"skins", [&] { ui.ShowSkins(); }, "Лайм"},
        {"results with a next track", [&] { ui.ShowResults(info, 900, 1, 900, true, true, 0, ""); },
         "ДАЛЕЕ ►"},
        {"results of the last track",
         [&] { ui.ShowResults(info, 900, 1, 900, true, false, 0, ""); }, "ЕЩЁ РАЗ"},
        {"pause",
         [&] {
             s.Game().StartMap(0);
             s.Frame();
             s.Game().Pause();
         },
         "ПРОДОЛЖИТЬ"},
        {"replay",
         [&] {
             s.Game().Resume();
             s.Run(2.5f);
             // Inside a lambda a failed ASSERT returns only from the lambda: the loop goes on, and
             // the comparison of names then fails as well.
             ASSERT_TRUE(s.Game().CanReplay());
             s.Game().StartReplay();
         },
         "ЗАКРЫТЬ"},
    };
    for (const Case& c : cases) {
        c.open();
        s.Frame();
        // Read one frame after opening and with no key pressed, so this is the screen's own first
        // choice.
        EXPECT_EQ(SelectedName(s), c.want) << c.what;
        ui.CloseOverlay();
        s.Frame();
    }
    // The replay closed with the pad's B: back to play, where nothing is selected.
    s.PadTap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(s.Game().State, GameState::Playing);
    EXPECT_EQ(s.UI().Nav()->Selected(), nullptr);
}

TEST(MenuNavigationScreens, TheSkinGridScrollsToTheSelectionAndKeepsItThroughRebuilds) {
    GameSession s{1280, 720};
    s.UI().ShowSkins();
    s.Frame();
    ASSERT_EQ(SelectedName(s), "Лайм") << "the outfit worn now";
    s.KeyTap(SDL_SCANCODE_DOWN, SDLK_DOWN);  // shows the ring
    RectTransform* grid = GameSession::Find(s.UI().Screen("Skins"), "Grid");
    ASSERT_TRUE(grid);
    // Walks down one column past the tiles first in view. The rectangles are measured again after
    // each tap, as scrolling moves the tiles, with half a pixel allowed for rounding.
    for (const char* want : {"Огонь", "Камуфляж", "Чемпион"}) {
        s.KeyTap(SDL_SCANCODE_DOWN, SDLK_DOWN);
        ASSERT_EQ(SelectedName(s), want);
        const UIRect v = grid->ScreenRect();
        const UIRect r = RectOf(s.UI().Nav()->Selected()->GetObject())->ScreenRect();
        EXPECT_GE(r.Y, v.Y - 0.5f) << want << " is in view";
        EXPECT_LE(r.YMax(), v.YMax() + 0.5f) << want << " is in view";
    }
    s.KeyTap(SDL_SCANCODE_RETURN, SDLK_RETURN);  // locked: nothing changes
    EXPECT_EQ(SaveData::GetSkin(SkinSlot::Outfit), 0);
    // Three steps up undo the three down and return to the worn outfit; the tile to its right is
    // the one with index 1.
    for (int i = 0; i < 3; ++i) s.KeyTap(SDL_SCANCODE_UP, SDLK_UP);
    s.KeyTap(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    ASSERT_EQ(SelectedName(s), "Классика");
    s.KeyTap(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER);
    EXPECT_EQ(SaveData::GetSkin(SkinSlot::Outfit), 1) << "the keypad's Enter wears it";
    EXPECT_EQ(SelectedName(s), "Классика") << "the rebuilt tile keeps the selection";

    // Up into the slot tabs; a tab chosen rebuilds the tabs and keeps the selection there.
    s.KeyTap(SDL_SCANCODE_UP, SDLK_UP);
    Button* tab = s.UI().Nav()->Selected();
    ASSERT_TRUE(tab);
    ASSERT_EQ(tab->GetObject()->Parent()->name, "Tabs");
    // A copy of the name, because choosing the tab destroys the button. After the Enter below
    // `tab` points to a dead object and must not be used.
    const std::string name = tab->GetObject()->name;
    const Ref<Button> old(tab);
    s.KeyTap(SDL_SCANCODE_RETURN, SDLK_RETURN);
    Button* now = s.UI().Nav()->Selected();
    ASSERT_TRUE(now);
    // The Ref turns false once its button is destroyed, which proves that the selection found now
    // is a new button with the same name and not the old one left in place.
    EXPECT_FALSE(old) << "the tabs were rebuilt";
    EXPECT_EQ(now->GetObject()->name, name);
    EXPECT_EQ(now->GetObject()->Parent()->name, "Tabs");
    s.Back();
    EXPECT_EQ(s.Game().State, GameState::Menu);
    EXPECT_EQ(SelectedName(s), "ИГРАТЬ");
}

}  // namespace
}  // namespace tw
