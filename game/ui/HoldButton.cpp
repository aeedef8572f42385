/*
 * Merges overlapping touches into one press: pointers counts them, and GameInput hears of a press
 * only on the step from 0 to 1. Update eases the opacity and redraws the look, so a changed
 * Highlight or a control held by other means shows too.
 */
#include "game/ui/HoldButton.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/GameInput.h"

namespace tw {

void HoldButton::OnPointerDown(const PointerEventData&) {
    if (pointers++ == 0) GameInput::UiPress(Control, true);
    Visual();
}

void HoldButton::OnPointerUp(const PointerEventData&) {
    // Stops at 0: a lift arriving after OnDisable cleared the count would otherwise leave -1, and
    // the next touch would send no press.
    pointers = std::max(0, pointers - 1);
    if (pointers == 0) GameInput::UiPress(Control, false);
    Visual();
}

void HoldButton::OnDisable() {
    if (pointers > 0) GameInput::UiPress(Control, false);
    pointers = 0;
    Visual();
}

void HoldButton::Update() {
    const float target = SeeThrough ? SeeThroughAlpha : 1.0f;
    const float step = 8 * Time::UnscaledDeltaTime;
    // At 8 per second, fading from 1 to 0.3 takes about 0.09 s; min and max keep it from
    // overshooting.
    opacity =
        opacity < target ? std::min(target, opacity + step) : std::max(target, opacity - step);
    auto* group = GetObject()->Get<CanvasGroup>();
    if (!group && opacity < 1) group = GetObject()->Add<CanvasGroup>();
    if (group) group->Alpha = opacity;
    Visual();
}

void HoldButton::Visual() {
    Image* bg = Bg.Get();
    if (!bg) return;
    Object* o = GetObject();
    auto look = [&](Color c, float s, bool lit = true) {
        bg->SetColor(c);
        o->SetLocalScale(Vec3(s, s, 1));
        if (Text* t = Label.Get()) t->SetColor(lit ? LitLabelColor : LabelColor);
        if (Text* t = Sub.Get()) t->SetColor(lit ? LitLabelColor : SubColor);
    };
    if (pointers > 0) return look(Active, 0.96f);
    bool held = GameInput::Player.Get(Control);
    if (Highlight && !held) {
        // s swings between 0 and 1, so the alpha runs from 0.6 to 0.9 and the scale from 1 to
        // 1.05.
        float s = 0.5f + 0.5f * static_cast<float>(std::sin(6 * Time::RealTime));
        const float a = HighlightMinAlpha + (HighlightMaxAlpha - HighlightMinAlpha) * Clamp01(s);
        return look({0.69f, 0.99f, 0.05f, a}, 1 + 0.05f * s);
    }
    if (held) return look(Active, 0.96f);
    look(Idle, 1, false);
}

}  // namespace tw
