// The game-controller layout as the player meets it: every pad button of the layout drives its
// control, with one press per button, through SDL's controller events.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/platform/Gamepad.h"
#include "game/core/GameInput.h"
#include "tests/support/VirtualPad.h"

namespace tw {
namespace {

// How a hand works each pad button of the layout: a button, or an axis pushed to a value.
struct Hand {
    // Tells which SDL enum the number in the next field belongs to: an axis when true, a button
    // when false. Work casts it back accordingly.
    bool axis;
    int which;
    // Used for axes only, where left and up are negative; for a button Work passes just on or off.
    float value;
};
// Needs an entry for each button in GameInput::pads, or the test stops at its count check.
// Opposite stick directions share one axis and differ only in sign.
const std::map<PadButton, Hand> hands = {
    {PadButton::A, {false, SDL_CONTROLLER_BUTTON_A, 1}},
    {PadButton::B, {false, SDL_CONTROLLER_BUTTON_B, 1}},
    {PadButton::X, {false, SDL_CONTROLLER_BUTTON_X, 1}},
    {PadButton::Y, {false, SDL_CONTROLLER_BUTTON_Y, 1}},
    {PadButton::Back, {false, SDL_CONTROLLER_BUTTON_BACK, 1}},
    {PadButton::LeftShoulder, {false, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1}},
    {PadButton::RightShoulder, {false, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1}},
    {PadButton::DpadUp, {false, SDL_CONTROLLER_BUTTON_DPAD_UP, 1}},
    {PadButton::DpadDown, {false, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1}},
    {PadButton::DpadLeft, {false, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1}},
    {PadButton::DpadRight, {false, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1}},
    {PadButton::LeftTrigger, {true, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1}},
    {PadButton::RightTrigger, {true, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1}},
    {PadButton::StickLeft, {true, SDL_CONTROLLER_AXIS_LEFTX, -1}},
    {PadButton::StickRight, {true, SDL_CONTROLLER_AXIS_LEFTX, 1}},
    {PadButton::StickUp, {true, SDL_CONTROLLER_AXIS_LEFTY, -1}},
    {PadButton::StickDown, {true, SDL_CONTROLLER_AXIS_LEFTY, 1}},
};

void Work(VirtualPad& pad, const Hand& h, bool on) {
    if (h.axis)
        pad.Axis(static_cast<SDL_GameControllerAxis>(h.which), on ? h.value : 0);
    else
        pad.Button(static_cast<SDL_GameControllerButton>(h.which), on);
}

// The pad's events go first, so that Tick merges this frame's state and not the last one's.
void Frame() {
    VirtualPad::Frame();
    GameInput::Tick();
}

TEST(GameInputPadTest, EveryButtonOfTheLayoutDrivesItsControl) {
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    GameInput::Reset();
    Frame();
    for (int c = 0; c < InputState::Count; ++c) {
        ASSERT_FALSE(GameInput::pads[c].empty());
        for (PadButton b : GameInput::pads[c]) {
            SCOPED_TRACE(std::string(Gamepad::Name(b)));
            ASSERT_TRUE(hands.count(b));
            // Press counters run on through Reset, so each button is measured from its own
            // starting count.
            const int32_t before = GameInput::Player.Presses[c];
            Work(pad, hands.at(b), true);
            Frame();
            // The second frame with the button still down shows that holding adds nothing: the
            // difference stays 1, not 2.
            Frame();
            EXPECT_TRUE(GameInput::Player.Held[c]);
            EXPECT_EQ(GameInput::Player.Presses[c] - before, 1) << "one press while held";
            // Catches a button that also drives a second control.
            for (int o = 0; o < InputState::Count; ++o)
                if (o != c) {
                    EXPECT_FALSE(GameInput::Player.Held[o]) << "control " << o;
                }
            // Without the release, this control would still be held when its next button is tried,
            // and that button's press could not be told apart.
            Work(pad, hands.at(b), false);
            Frame();
            EXPECT_FALSE(GameInput::Player.Held[c]);
        }
    }
    // Start is the Back action, no control.
    pad.Button(SDL_CONTROLLER_BUTTON_START, true);
    Frame();
    // Checked in the frame of the press, since going down is an edge and not a lasting state.
    EXPECT_TRUE(Gamepad::WentDown(GameInput::PadBack));
    for (int c = 0; c < InputState::Count; ++c) EXPECT_FALSE(GameInput::Player.Held[c]);
    pad.Unplug();
    // Lets the unplugging be handled before the gamepad layer shuts down. The Reset after it
    // clears the shared player record for later tests.
    Frame();
    Gamepad::Shutdown();
    GameInput::Reset();
}

}  // namespace
}  // namespace tw
