/*
 * Works out a button's state each frame and fades the tint of its target graphic towards the color
 * for that state. Pointer presses move a selection shared by all buttons, and clicks raise
 * OnClick; both are ignored while the button or a group above it is not interactable.
 */
#include "engine/ui/Button.h"

#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"

namespace tw {

namespace {
// A weak handle, so a destroyed button simply stops being the selected one.
Ref<Button>& SelectedButton() {
    static Ref<Button> selected;
    return selected;
}
}  // namespace

void Button::SetTargetGraphic(Graphic* g) {
    target = g;
    if (started) ApplyTint(true);
}

bool Button::IsInteractable() const {
    if (!interactable) return false;
    for (const Object* o = GetObject(); o; o = o->Parent())
        if (RectTransform* r = RectOf(o);
            r && r->group && r->group->IsActiveAndEnabled() && !r->group->Interactable)
            return false;
    return true;
}

// The order of the tests is the priority: a selected button under the pointer reads Highlighted,
// not Selected.
Button::State Button::Evaluate() const {
    if (!IsInteractable()) return State::Disabled;
    EventSystem* es = EventSystem::Current();
    if (es && es->IsHeld(GetObject()) && es->IsPressing(GetObject())) return State::Pressed;
    if (es && es->IsHovering(GetObject())) return State::Highlighted;
    if (SelectedButton().Get() == this) return State::Selected;
    return State::Normal;
}

Color Button::TintOf(State s) const {
    Color c = s == State::Highlighted ? Colors.Highlighted
              : s == State::Pressed   ? Colors.Pressed
              : s == State::Selected  ? Colors.Selected
              : s == State::Disabled  ? Colors.Disabled
                                      : Colors.Normal;
    return c * Colors.ColorMultiplier;
}

void Button::ApplyTint(bool instant) {
    Graphic* g = target.Get();
    if (!g) return;
    Color want = TintOf(state);
    // Catching a duration of 0 here also keeps the division below valid.
    if (instant || Colors.FadeDuration <= 0) {
        from = to = want;
        fade = Colors.FadeDuration;
        g->SetTint(want);
        return;
    }
    // Compared with the goal, not the shown tint, so a running fade restarts only when the goal
    // changes. It starts from the shown tint to avoid a jump.
    if (want != to) {
        from = g->Tint();
        to = want;
        fade = 0;
    }
    // With a duration of 0.1 s, a first frame of 0.02 s shows a fifth of the change.
    fade += Time::UnscaledDeltaTime;
    g->SetTint(Lerp(from, to, fade / Colors.FadeDuration));
}

void Button::Start() {
    // A plain button on an image tints that image.
    if (!target)
        if (RectTransform* r = RectOf(GetObject())) target = r->graphic;
    started = true;
    state = Evaluate();
    ApplyTint(true);
}

void Button::Update() {
    state = Evaluate();
    ApplyTint(false);
}

void Button::OnDisable() {
    // Hover, press and selection are ignored here. The tint must be set at once, since Update does
    // not run while the button is disabled.
    state = IsInteractable() ? State::Normal : State::Disabled;
    if (started) ApplyTint(true);
}

void Button::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) SelectedButton() = this;
}

void Button::OnPointerClick(const PointerEventData&) {
    // Checked again because the button may have been disabled since the pointer went down.
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    OnClick.Invoke();
}

}  // namespace tw
