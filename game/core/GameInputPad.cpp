// The game-controller layout: face buttons for the four shapes, the d-pad and left stick as
// the arrow keys, every shoulder and trigger to grab, Back to reset; Start pauses.
#include "game/core/GameInput.h"

namespace tw {

const std::array<std::vector<PadButton>, InputState::Count> GameInput::pads = {{
    {PadButton::X, PadButton::DpadRight, PadButton::StickRight},  // Tuck
    {PadButton::B, PadButton::DpadLeft, PadButton::StickLeft},    // Arch
    {PadButton::A, PadButton::DpadDown, PadButton::StickDown},    // Straight
    {PadButton::Y, PadButton::DpadUp, PadButton::StickUp},        // Twist
    {PadButton::RightShoulder, PadButton::LeftShoulder, PadButton::RightTrigger,
     PadButton::LeftTrigger},  // Grab
    {PadButton::Back},         // Reset
}};

bool GameInput::TickPad(int c) {
    bool anyHeld = false;
    // Each button on its own, as keys are: two of one control going down count two presses.
    for (PadButton b : pads[c]) {
        anyHeld = anyHeld || Gamepad::Held(b);
        if (Gamepad::WentDown(b)) Player.Bump(c);
    }
    return anyHeld;
}

}  // namespace tw
