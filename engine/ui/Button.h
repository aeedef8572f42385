#pragma once
// A clickable element: tints a target graphic by state (normal, highlighted under the mouse,
// pressed while a pointer that went down on it is over it, selected after it was pressed
// last, disabled) and raises OnClick, listeners in the order they were added, when a pointer
// is released over the element it went down on.
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace tw {

struct ColorBlock {
    Color Normal{1, 1, 1, 1};
    Color Highlighted{0.961f, 0.961f, 0.961f, 1};
    Color Pressed{0.784f, 0.784f, 0.784f, 1};
    Color Selected{0.961f, 0.961f, 0.961f, 1};
    Color Disabled{0.784f, 0.784f, 0.784f, 0.502f};
    float ColorMultiplier = 1;
    /// Seconds a change of tint takes (unscaled time).
    float FadeDuration = 0.1f;
};

class Button : public Component, public PointerHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    ColorBlock Colors;
    Event<> OnClick;
    /// Whether the arrow keys and a pad can select it (Navigator); pointers click it anyway.
    bool Navigable = true;

    /// The graphic tinted by state; the element's own graphic when none is set.
    Graphic* TargetGraphic() const { return target.Get(); }
    void SetTargetGraphic(Graphic* g);
    bool Interactable() const { return interactable; }
    void SetInteractable(bool on) { interactable = on; }
    /// Also false when a group above is not interactable.
    bool IsInteractable() const;
    State CurrentState() const { return state; }

    void Start() override;
    void Update() override;
    void OnDisable() override;

    unsigned PointerEvents() const override { return Down | Up | Click; }
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerClick(const PointerEventData&) override;

private:
    State Evaluate() const;
    Color TintOf(State s) const;
    void ApplyTint(bool instant);

    Ref<Graphic> target;
    bool interactable = true;
    State state = State::Normal;
    Color from = Color::White(), to = Color::White();
    float fade = 0;  // seconds into the current fade
    bool started = false;
};

}  // namespace tw
