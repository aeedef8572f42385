#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/platform/Input.h"

namespace tw {
namespace {

// Expected positions are worked out from this size: a mouse y becomes 600 - y, and finger
// fractions are scaled by 800 and 600.
const Vec2 Window{800, 600};

// Leaving out the scancode gives an event that only its key code can identify.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, SDL_Scancode scan = SDL_SCANCODE_UNKNOWN,
                   bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union whose members begin with the type, so this is the same storage as
    // e.type.
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scan;
    return e;
}

// Coordinates are window pixels from the top left. Passing SDL_TOUCH_MOUSEID as which marks the
// event as one SDL made from a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives touch coordinates as fractions of the window from the top left, so 0.5, 0.5 is its
// middle.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        // Clear comes first because releasing held keys and pointers itself records up edges and
        // events, which BeginFrame then drops. In the other order they would show up in the next
        // test.
        Input::Clear();
        Input::BeginFrame();
    }
    static void Handle(const SDL_Event& e) { Input::Handle(e, Window); }
};

TEST_F(InputTest, EdgesWithinAFrame) {
    // No BeginFrame is called in this test, so all edges belong to one frame; each step uses
    // another key to stay independent of the earlier ones.
    Input::KeyDown(Key::A);
    EXPECT_TRUE(Input::Held(Key::A));
    EXPECT_TRUE(Input::WentDown(Key::A));
    EXPECT_FALSE(Input::WentUp(Key::A));

    // Down and up inside one frame: both edges seen, nothing held.
    Input::KeyDown(Key::B);
    Input::KeyUp(Key::B);
    EXPECT_TRUE(Input::WentDown(Key::B));
    EXPECT_TRUE(Input::WentUp(Key::B));
    EXPECT_FALSE(Input::Held(Key::B));

    // Down, up, down again: held, one down edge.
    Input::KeyDown(Key::C);
    Input::KeyUp(Key::C);
    Input::KeyDown(Key::C);
    EXPECT_TRUE(Input::Held(Key::C));
    EXPECT_TRUE(Input::WentDown(Key::C));

    // An up without a down is no edge.
    Input::KeyUp(Key::D);
    EXPECT_FALSE(Input::WentUp(Key::D));
    EXPECT_FALSE(Input::WentDown(Key::Z));
}

// Quick taps within one frame are each a press of their own, in the order they came; a held
// key's repeats are none.
TEST_F(InputTest, PressesKeepEveryDownOfTheFrameInOrder) {
    for (int i = 0; i < 3; ++i) {
        Handle(KeyEvent(SDL_KEYDOWN, SDLK_DOWN, SDL_SCANCODE_DOWN));
        Handle(KeyEvent(SDL_KEYUP, SDLK_DOWN, SDL_SCANCODE_DOWN));
    }
    Handle(KeyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN));
    Handle(KeyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, true));
    Input::KeyDown(Key::Return);  // a second down without an up
    Handle(KeyEvent(SDL_KEYDOWN, SDLK_UP, SDL_SCANCODE_UP));
    EXPECT_EQ(Input::Presses(),
              (std::vector<Key>{Key::Down, Key::Down, Key::Down, Key::Return, Key::Up}));
    Input::BeginFrame();
    EXPECT_TRUE(Input::Presses().empty());
    Input::Clear();
    EXPECT_TRUE(Input::Presses().empty()) << "letting go presses nothing";
    // A flood within one frame is kept to its first presses.
    for (size_t i = 0; i < 10 * Input::MaxPresses; ++i) {
        Input::KeyDown(Key::A);
        Input::KeyUp(Key::A);
    }
    EXPECT_EQ(Input::Presses().size(), Input::MaxPresses);
}

TEST_F(InputTest, BeginFrameForgetsEdgesAndKeepsHeldKeys) {
    Input::KeyDown(Key::Space);
    Input::KeyDown(Key::R);
    Input::KeyUp(Key::R);
    // R was pressed and released before this point, so nothing of it remains; Space loses its edge
    // but stays held.
    Input::BeginFrame();
    EXPECT_TRUE(Input::Held(Key::Space));
    EXPECT_FALSE(Input::WentDown(Key::Space));
    EXPECT_FALSE(Input::WentUp(Key::R));
    EXPECT_FALSE(Input::Held(Key::R));
    // Another down of a held key (a repeat) is no new edge.
    Input::KeyDown(Key::Space);
    EXPECT_FALSE(Input::WentDown(Key::Space));
    Input::KeyUp(Key::Space);
    EXPECT_TRUE(Input::WentUp(Key::Space));
}

TEST_F(InputTest, ClearReleasesEverythingWithUpEdges) {
    Input::KeyDown(Key::W);
    Input::PointerDown(3, {10, 20});
    // Drops the down edges, so whatever is seen after Clear comes from Clear alone.
    Input::BeginFrame();
    Input::Clear();
    EXPECT_FALSE(Input::Held(Key::W));
    EXPECT_TRUE(Input::WentUp(Key::W));
    EXPECT_TRUE(Input::Pointers().empty());
    ASSERT_EQ(Input::PointerEvents().size(), 1u);
    EXPECT_EQ(Input::PointerEvents()[0].id, 3);
    EXPECT_FALSE(Input::PointerEvents()[0].down);
}

TEST_F(InputTest, SdlKeysTranslate) {
    // sym is what the layout prints, scan the place on the keyboard, and key what Input must
    // report for the pair.
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scan;
        Key key;
    };
    const std::vector<Case> cases = {
        {SDLK_a, SDL_SCANCODE_A, Key::A},
        {SDLK_d, SDL_SCANCODE_D, Key::D},
        {SDLK_z, SDL_SCANCODE_Z, Key::Z},
        {SDLK_0, SDL_SCANCODE_0, Key::Num0},
        {SDLK_9, SDL_SCANCODE_9, Key::Num9},
        {SDLK_F1, SDL_SCANCODE_F1, Key::F1},
        {SDLK_F12, SDL_SCANCODE_F12, Key::F12},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, Key::Space},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, Key::LeftShift},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, Key::RightShift},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, Key::Left},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, Key::Right},
        {SDLK_UP, SDL_SCANCODE_UP, Key::Up},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, Key::Down},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, Key::Return},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, Key::Escape},
        // The device's Back button is the same Escape press.
        {SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, Key::Escape},
        {SDLK_AC_BACK, SDL_SCANCODE_UNKNOWN, Key::Escape},
        {SDLK_UNKNOWN, SDL_SCANCODE_AC_BACK, Key::Escape},
        // A key is its place on the keyboard, whatever the layout prints on it: Cyrillic
        // letters on the D, A, S, W and R keys, AZERTY's A on the Q key, Dvorak's E on D.
        {0x432, SDL_SCANCODE_D, Key::D},  // в
        {0x444, SDL_SCANCODE_A, Key::A},  // ф
        {0x44B, SDL_SCANCODE_S, Key::S},  // ы
        {0x446, SDL_SCANCODE_W, Key::W},  // ц
        {0x43A, SDL_SCANCODE_R, Key::R},  // к
        {SDLK_a, SDL_SCANCODE_Q, Key::Q},
        {SDLK_e, SDL_SCANCODE_D, Key::D},
        // Events without a scancode (synthesised) fall back on the key code.
        {SDLK_d, SDL_SCANCODE_UNKNOWN, Key::D},
        {SDLK_SPACE, SDL_SCANCODE_UNKNOWN, Key::Space},
        {SDLK_LEFT, SDL_SCANCODE_UNKNOWN, Key::Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sym " << c.sym << " scan " << c.scan);
        // Several rows lead to the same Key, so without a reset an edge from an earlier row could
        // satisfy a later one.
        Reset();
        Handle(KeyEvent(SDL_KEYDOWN, c.sym, c.scan));
        EXPECT_TRUE(Input::WentDown(c.key));
        EXPECT_TRUE(Input::Held(c.key));
        // The release must translate exactly as the press did, or the key would stay held.
        Handle(KeyEvent(SDL_KEYUP, c.sym, c.scan));
        EXPECT_TRUE(Input::WentUp(c.key));
        EXPECT_FALSE(Input::Held(c.key));
    }
}

TEST_F(InputTest, LosingFocusReleasesEverything) {
    // The key-up of a key held while the window loses focus never arrives.
    for (Uint32 type : {Uint32(SDL_WINDOWEVENT), Uint32(SDL_APP_WILLENTERBACKGROUND)}) {
        Reset();
        Handle(KeyEvent(SDL_KEYDOWN, SDLK_d, SDL_SCANCODE_D));
        Handle(Finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f));
        SDL_Event e{};
        e.type = type;
        // Only window events give this field a meaning; for the background event the type alone
        // has to cause the release.
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        Handle(e);
        EXPECT_FALSE(Input::Held(Key::D)) << type;
        EXPECT_TRUE(Input::WentUp(Key::D));
        EXPECT_TRUE(Input::Pointers().empty());
    }
    // Other window events change nothing.
    Reset();
    Handle(KeyEvent(SDL_KEYDOWN, SDLK_d, SDL_SCANCODE_D));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // Has the same event type as a lost focus, so Input must look at window.event before it
    // releases anything.
    e.window.event = SDL_WINDOWEVENT_RESIZED;
    Handle(e);
    EXPECT_TRUE(Input::Held(Key::D));
}

TEST_F(InputTest, UnknownKeysAndRepeatsAreIgnored) {
    Handle(KeyEvent(SDL_KEYDOWN, SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK));
    Handle(KeyEvent(SDL_KEYDOWN, SDLK_KP_5, SDL_SCANCODE_KP_5));
    // Walks all values below Key::Count, so an unmapped key that landed on some other Key would
    // show up.
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        EXPECT_FALSE(Input::Held(static_cast<Key>(k))) << k;
    }
    // A key held through a frame boundary and then repeated by the OS is no new press.
    Handle(KeyEvent(SDL_KEYDOWN, SDLK_s, SDL_SCANCODE_S));
    Input::BeginFrame();
    // The last argument marks this as an OS repeat.
    Handle(KeyEvent(SDL_KEYDOWN, SDLK_s, SDL_SCANCODE_S, true));
    EXPECT_FALSE(Input::WentDown(Key::S));
    EXPECT_TRUE(Input::Held(Key::S));
}

TEST_F(InputTest, MouseBecomesAPointerWithBottomLeftOrigin) {
    Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 50));
    ASSERT_EQ(Input::PointerEvents().size(), 1u);
    // Copied, because later calls add to the event list.
    PointerEvent down = Input::PointerEvents()[0];
    EXPECT_EQ(down.id, PointerEvent::MouseId);
    EXPECT_TRUE(down.down);
    // SDL counts y from the top and Input from the bottom: 600 - 50 = 550.
    EXPECT_EQ(down.position, Vec2(100, 550));
    ASSERT_EQ(Input::Pointers().size(), 1u);

    Handle(MouseMotion(120, 60));
    // The pointer follows the motion while the button is down: 600 - 60 = 540.
    EXPECT_EQ(Input::Pointers()[0].position, Vec2(120, 540));
    EXPECT_EQ(Input::PointerEvents().size(), 1u) << "moves are no events";

    Handle(MouseButton(SDL_MOUSEBUTTONUP, 130, 70));
    ASSERT_EQ(Input::PointerEvents().size(), 2u);
    EXPECT_FALSE(Input::PointerEvents()[1].down);
    // The release carries its own position, 600 - 70 = 530, and not the one of the last motion.
    EXPECT_EQ(Input::PointerEvents()[1].position, Vec2(130, 530));
    EXPECT_TRUE(Input::Pointers().empty());

    Input::BeginFrame();
    EXPECT_TRUE(Input::PointerEvents().empty());
    // Right button and touch-synthesised mouse events are not pointers of their own.
    Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT));
    Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    EXPECT_TRUE(Input::PointerEvents().empty());
    EXPECT_TRUE(Input::Pointers().empty());
}

TEST_F(InputTest, FingersAreSeparatePointers) {
    Handle(Finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f));
    Handle(Finger(SDL_FINGERDOWN, 2, 0.75f, 0.0f));
    ASSERT_EQ(Input::Pointers().size(), 2u);
    EXPECT_EQ(Input::PointerEvents()[0].id, 1);
    // 0.25 * 800 = 200 and (1 - 0.5) * 600 = 300.
    EXPECT_EQ(Input::PointerEvents()[0].position, Vec2(200, 300));
    // A y of 0 is the top edge, which is 600 from the bottom.
    EXPECT_EQ(Input::PointerEvents()[1].position, Vec2(600, 600));

    Handle(Finger(SDL_FINGERMOTION, 1, 0.5f, 0.25f));
    Handle(Finger(SDL_FINGERUP, 2, 0.75f, 0.0f));
    ASSERT_EQ(Input::Pointers().size(), 1u);
    EXPECT_EQ(Input::Pointers()[0].id, 1);
    // Finger 2 leaving does not disturb finger 1, now at 0.5 * 800 = 400 and (1 - 0.25) * 600 =
    // 450.
    EXPECT_EQ(Input::Pointers()[0].position, Vec2(400, 450));
    // Two downs and one up; the motion added none.
    ASSERT_EQ(Input::PointerEvents().size(), 3u);
    EXPECT_EQ(Input::PointerEvents()[2].id, 2);
    EXPECT_FALSE(Input::PointerEvents()[2].down);

    // A pointer that goes down twice (a lost up) is listed once.
    Handle(Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f));
    EXPECT_EQ(Input::Pointers().size(), 1u);
}

TEST_F(InputTest, TheMouseIsTrackedWithoutAButtonAndItsWheelAddsUpPerFrame) {
    Handle(MouseMotion(120, 60));
    EXPECT_TRUE(Input::MousePresent());
    EXPECT_EQ(Input::MousePosition(), Vec2(120, 540)) << "hover needs no button";
    // A hovering mouse has a position but is no pointer until its left button goes down.
    EXPECT_TRUE(Input::Pointers().empty());
    Handle(MouseMotion(5, 5, SDL_TOUCH_MOUSEID));
    EXPECT_EQ(Input::MousePosition(), Vec2(120, 540)) << "touch-synthesised motion ignored";

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // The zeroed event leaves the direction at SDL_MOUSEWHEEL_NORMAL, so each of the two events
    // adds 1.
    wheel.wheel.y = 1;
    Handle(wheel);
    Handle(wheel);
    EXPECT_EQ(Input::MouseScroll(), Vec2(0, 2));
    // The same y of 1 now counts as -1, which takes the sum from 2 to 1.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    Handle(wheel);
    EXPECT_EQ(Input::MouseScroll(), Vec2(0, 1)) << "a flipped wheel counts the other way";
    Input::BeginFrame();
    EXPECT_EQ(Input::MouseScroll(), Vec2(0, 0));
}

}  // namespace
}  // namespace tw
