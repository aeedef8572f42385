/*
 * Folds keys, pads and on-screen buttons into one player record; presses are counted apart from
 * held state, so a button tapped and released between two ticks still counts.
 */
#include "game/core/GameInput.h"

namespace tw {

const std::array<std::vector<Key>, InputState::Count> GameInput::keys = {{
    {Key::D, Key::Right},          // Tuck
    {Key::A, Key::Left},           // Arch
    {Key::S, Key::Down},           // Straight
    {Key::W, Key::Up},             // Twist
    {Key::Space, Key::LeftShift},  // Grab
    {Key::R},                      // Reset
}};

void GameInput::UiPress(Ctl c, bool down) {
    int i = InputState::Index(c);
    if (down && !ui[i]) Player.Bump(i);
    ui[i] = down;
}

void GameInput::Tick() {
    for (int c = 0; c < InputState::Count; ++c) {
        bool anyHeld = false;
        for (Key k : keys[c]) {
            anyHeld = anyHeld || Input::Held(k);
            if (Input::WentDown(k)) Player.Bump(c);
        }
        // TickPad goes first: behind the || it would be skipped while a key is held, losing that
        // frame's pad presses.
        anyHeld = TickPad(c) || anyHeld;
        Player.Held[c] = ui[c] || anyHeld;
    }
}

void GameInput::Reset() {
    ui.fill(false);
    Player.Clear();
}

}  // namespace tw
