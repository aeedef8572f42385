/*
 * Turns pointer events on one image into press and release calls on GameInput. The pointer count
 * links them: the handlers change it, and Visual reads it to choose the look.
 */
#include "game/ui/HoldButton.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "game/core/GameInput.h"

namespace tw {

void HoldButton::OnPointerDown(const PointerEventData&) {
    // Only the step from 0 to 1 sends a press; a second finger just raises the count.
    if (pointers++ == 0) GameInput::UiPress(Control, true);
    Visual();
}

void HoldButton::OnPointerUp(const PointerEventData&) {
    // OnDisable zeroes the count, so a later up would make it -1 and the next down would send no
    // press.
    pointers = std::max(0, pointers - 1);
    if (pointers == 0) GameInput::UiPress(Control, false);
    Visual();
}

void HoldButton::OnDisable() {
    if (pointers > 0) GameInput::UiPress(Control, false);
    pointers = 0;
    Visual();
}

void HoldButton::Visual() {
    Image* bg = Bg.Get();
    if (!bg) return;
    Object* o = GetObject();
    auto look = [&](Color c, float s) {
        bg->SetColor(c);
        o->SetLocalScale(Vec3(s, s, 1));
    };
    if (pointers > 0) return look(Active, 0.96f);
    bool held = GameInput::Player.Get(Control);
    if (Highlight && !held) {
        // The sine is mapped to 0..1, giving alpha 0.25 to 0.70 and scale 1 to 1.05.
        float s = 0.5f + 0.5f * static_cast<float>(std::sin(6 * Time::RealTime));
        return look({0.69f, 0.99f, 0.05f, 0.25f + 0.45f * Clamp01(s)}, 1 + 0.05f * s);
    }
    if (held) return look(Active, 0.96f);
    look(Idle, 1);
}

}  // namespace tw
