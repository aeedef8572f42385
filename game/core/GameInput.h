#pragma once
// Merges the keyboard, game controllers and the on-screen hold buttons into the player's
// control record, once per frame. Escape (and a pad's Start) is not a control: the game
// manager reads it directly as Back.
#include <array>
#include <vector>

#include "engine/platform/Gamepad.h"
#include "engine/platform/Input.h"
#include "game/core/InputState.h"

namespace tw {

class GameInput {
public:
    /// The human player's controls; lives for the whole process.
    static inline InputState Player;
    /// Held state reported by the on-screen buttons.
    static inline std::array<bool, InputState::Count> ui{};
    /// Keyboard keys of each control, in control order.
    static const std::array<std::vector<Key>, InputState::Count> keys;
    /// Game-controller buttons of each control, in control order (the layout the help shows).
    static const std::array<std::vector<PadButton>, InputState::Count> pads;
    /// The pad button that is Back (pause) rather than a control.
    static constexpr PadButton PadBack = PadButton::Start;

    /// An on-screen button's first pointer went down (true) or its last one was released.
    /// The button's own rising edge counts a press; Held follows at the next Tick.
    static void UiPress(Ctl c, bool down);
    /// Once per frame, first thing: key presses of this frame are counted (each key on its
    /// own), then Held = button OR any key held.
    static void Tick();
    /// Releases every button and control, so nothing stays held across a screen change.
    static void Reset();

private:
    /// Counts the pad presses of control c in this frame; whether a pad holds it.
    static bool TickPad(int c);
};

}  // namespace tw
