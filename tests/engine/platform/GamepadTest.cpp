// Game controllers through SDL's own event path: virtual pads plugged in and out while the
// game runs, their buttons, sticks and triggers, and several pads at once.
#include "engine/platform/Gamepad.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/Input.h"
#include "tests/support/VirtualPad.h"

namespace tw {
namespace {

// Each test starts with no pad connected and ends with the gamepad code shut down, so pads and
// held buttons do not leak between tests. Inside a test, a change made on a virtual pad is checked
// after the next VirtualPad::Frame.
class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(VirtualPad::Start()) << SDL_GetError();
        VirtualPad::Frame();
        ASSERT_EQ(Gamepad::Connected(), 0);
    }
    void TearDown() override {
        // The pads local to a test body are already destroyed here, so this frame runs after they
        // are gone and before the shutdown.
        VirtualPad::Frame();
        Gamepad::Shutdown();
    }
};

TEST_F(GamepadTest, APadPluggedInMidRunWorksAtOnceAndLetsGoWhenPulledOut) {
    // Held by pointer so that a second pad can take its place later in the same test.
    auto pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->Ok()) << SDL_GetError();
    VirtualPad::Frame();
    EXPECT_EQ(Gamepad::Connected(), 1);

    pad->Button(SDL_CONTROLLER_BUTTON_A, true);
    VirtualPad::Frame();
    EXPECT_TRUE(Gamepad::WentDown(PadButton::A));
    EXPECT_TRUE(Gamepad::Held(PadButton::A));
    VirtualPad::Frame();
    EXPECT_FALSE(Gamepad::WentDown(PadButton::A)) << "an edge lasts one frame";
    EXPECT_TRUE(Gamepad::Held(PadButton::A));

    pad->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    VirtualPad::Frame();
    EXPECT_TRUE(Gamepad::WentDown(PadButton::DpadLeft));
    EXPECT_FALSE(Gamepad::WentDown(PadButton::A));

    // Pulled out with buttons held: they let go, nothing stays stuck.
    pad->Unplug();
    VirtualPad::Frame();
    EXPECT_EQ(Gamepad::Connected(), 0);
    EXPECT_FALSE(Gamepad::Held(PadButton::A));
    EXPECT_FALSE(Gamepad::Held(PadButton::DpadLeft));
    // Pulling the pad out gives an ordinary up edge, so code that waits for a release still sees
    // one.
    EXPECT_TRUE(Gamepad::WentUp(PadButton::A));

    // Plugged in again: a fresh pad, working as the first.
    pad = std::make_unique<VirtualPad>();
    VirtualPad::Frame();
    EXPECT_EQ(Gamepad::Connected(), 1);
    pad->Button(SDL_CONTROLLER_BUTTON_START, true);
    VirtualPad::Frame();
    EXPECT_TRUE(Gamepad::WentDown(PadButton::Start));
    pad->Button(SDL_CONTROLLER_BUTTON_START, false);
    VirtualPad::Frame();
    EXPECT_TRUE(Gamepad::WentUp(PadButton::Start));
    EXPECT_FALSE(Gamepad::Held(PadButton::Start));
}

TEST_F(GamepadTest, PadsPluggedInBeforeStartAreOpenedOnce) {
    // Undoes the start made in SetUp, so that Init below meets a pad that is already there.
    Gamepad::Shutdown();
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok());
    ASSERT_TRUE(Gamepad::Init());
    // Counted before any frame has run: Init itself has to find the pad, not the plug-in event.
    EXPECT_EQ(Gamepad::Connected(), 1);
    VirtualPad::Frame();  // its plug-in event still arrives
    // The late event names a pad that is already open; opening it again would make the count 2.
    EXPECT_EQ(Gamepad::Connected(), 1);
    pad.Button(SDL_CONTROLLER_BUTTON_Y, true);
    VirtualPad::Frame();
    EXPECT_TRUE(Gamepad::WentDown(PadButton::Y));
}

// The left stick and the triggers switch on past half way and off again below 35 %.
TEST_F(GamepadTest, SticksAndTriggersReadAsButtonsWithAMarginBetweenOnAndOff) {
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok());
    VirtualPad::Frame();
    struct Step {
        SDL_GameControllerAxis axis;
        float value;
        PadButton button;
        bool held;
    };
    // The order matters, because each step starts from the state the last one left. From rest,
    // 0.45 is not enough to switch on, yet 0.4 stays on when coming down from 0.6. The left
    // stick's x is back at 0 before the last step, so only the right stick could switch StickRight
    // on there.
    const Step steps[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 0.45f, PadButton::StickRight, false},
        {SDL_CONTROLLER_AXIS_LEFTX, 0.6f, PadButton::StickRight, true},
        {SDL_CONTROLLER_AXIS_LEFTX, 0.4f, PadButton::StickRight, true},  // within the margin
        {SDL_CONTROLLER_AXIS_LEFTX, 0.3f, PadButton::StickRight, false},
        {SDL_CONTROLLER_AXIS_LEFTX, -0.8f, PadButton::StickLeft, true},
        {SDL_CONTROLLER_AXIS_LEFTX, -0.8f, PadButton::StickRight, false},
        {SDL_CONTROLLER_AXIS_LEFTX, 0, PadButton::StickLeft, false},
        {SDL_CONTROLLER_AXIS_LEFTY, 0.9f, PadButton::StickDown, true},  // SDL's y points down
        {SDL_CONTROLLER_AXIS_LEFTY, -0.9f, PadButton::StickUp, true},
        {SDL_CONTROLLER_AXIS_LEFTY, -0.9f, PadButton::StickDown, false},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.7f, PadButton::RightTrigger, true},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.1f, PadButton::RightTrigger, false},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1, PadButton::LeftTrigger, true},
        {SDL_CONTROLLER_AXIS_RIGHTX, 1, PadButton::StickRight, false},  // the right stick: none
    };
    for (const Step& s : steps) {
        pad.Axis(s.axis, s.value);
        VirtualPad::Frame();
        EXPECT_EQ(Gamepad::Held(s.button), s.held)
            << "axis " << s.axis << " at " << s.value << " button " << Gamepad::Name(s.button);
    }
}

// A button counts as held while at least one pad holds it. Edges belong to that combined state:
// the down edge comes with the first pad to press, the up edge with the last to let go, here by
// being unplugged.
TEST_F(GamepadTest, TwoPadsHoldAButtonTogether) {
    VirtualPad one, two;
    ASSERT_TRUE(one.Ok() && two.Ok());
    VirtualPad::Frame();
    ASSERT_EQ(Gamepad::Connected(), 2);
    one.Button(SDL_CONTROLLER_BUTTON_X, true);
    VirtualPad::Frame();
    EXPECT_TRUE(Gamepad::WentDown(PadButton::X));
    two.Button(SDL_CONTROLLER_BUTTON_X, true);
    VirtualPad::Frame();
    EXPECT_FALSE(Gamepad::WentDown(PadButton::X)) << "already held";
    one.Button(SDL_CONTROLLER_BUTTON_X, false);
    VirtualPad::Frame();
    EXPECT_TRUE(Gamepad::Held(PadButton::X)) << "the other pad still holds it";
    EXPECT_FALSE(Gamepad::WentUp(PadButton::X));
    two.Unplug();
    VirtualPad::Frame();
    EXPECT_FALSE(Gamepad::Held(PadButton::X));
    EXPECT_TRUE(Gamepad::WentUp(PadButton::X));
}

// A real pad reports each change as it happens, so a quick tap may go down and up between two
// frames: every down is a press of its own, in order; a button two pads hold is one press.
TEST_F(GamepadTest, EveryDownWithinAFrameIsAPressInOrder) {
    VirtualPad one, two;
    ASSERT_TRUE(one.Ok() && two.Ok());
    VirtualPad::Frame();
    // Queues the event by hand under the pad's own id, so that several downs and ups of one button
    // can fall into a single frame. SDL copies the event into its queue, so the local one may go
    // out of scope.
    auto push = [](const VirtualPad& pad, SDL_GameControllerButton b, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = pad.Id();
        e.cbutton.button = static_cast<Uint8>(b);
        e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    };
    for (int i = 0; i < 2; ++i) {
        push(one, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
        push(one, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    }
    push(one, SDL_CONTROLLER_BUTTON_A, true);
    push(two, SDL_CONTROLLER_BUTTON_A, true);  // already down on the first pad
    push(two, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    VirtualPad::Frame();
    // Five downs were queued but four presses are expected: both quick taps count, while the
    // second pad's A adds nothing because the first pad still holds it.
    EXPECT_EQ(Gamepad::Presses(), (std::vector<PadButton>{PadButton::DpadDown, PadButton::DpadDown,
                                                          PadButton::A, PadButton::DpadUp}));
    VirtualPad::Frame();
    // The list covers one frame only, even though A and DpadUp are still down.
    EXPECT_TRUE(Gamepad::Presses().empty());
}

TEST_F(GamepadTest, LosingFocusLetsGoOfEverything) {
    VirtualPad pad;
    VirtualPad::Frame();
    pad.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    VirtualPad::Frame();
    ASSERT_TRUE(Gamepad::Held(PadButton::RightShoulder));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // Starts a new frame without VirtualPad::Frame and hands the event straight to Input, which
    // has to pass the release on to the gamepad. The virtual button is never let go, so the up
    // edge can come only from the lost focus.
    Input::BeginFrame();
    Input::Handle(e, {800, 600});
    EXPECT_FALSE(Gamepad::Held(PadButton::RightShoulder));
    EXPECT_TRUE(Gamepad::WentUp(PadButton::RightShoulder));
}

// Runs without the fixture, as looking up a name needs no pad and no SDL start. Going up to Count
// means a newly added button without a label, or with one already in use, fails here.
TEST(GamepadNames, EveryButtonHasItsOwnLabel) {
    std::set<std::string> seen;
    for (int i = 0; i < static_cast<int>(PadButton::Count); ++i) {
        std::string n(Gamepad::Name(static_cast<PadButton>(i)));
        EXPECT_FALSE(n.empty()) << i;
        // The insert reports false when the label is already in the set, which is how a duplicate
        // shows.
        EXPECT_TRUE(seen.insert(n).second) << n;
    }
}

}  // namespace
}  // namespace tw
