#pragma once
// One of the six on-screen steering controls: counts the fingers on its image, presses the
// control when the first goes down and releases it when the last lifts (or the button is
// hidden), and shows an idle, a held or a pulsing tutorial-highlight look. On the two lime
// looks its labels turn dark: white on lime cannot be read.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Text.h"
#include "game/core/Ctl.h"

namespace tw {

class HoldButton : public Component, public PointerHandler {
public:
    Ctl Control = Ctl::Tuck;
    Ref<Image> Bg;
    /// Tutorial highlight requested.
    bool Highlight = false;
    /// Something the player must see (the athlete, the finish) is under or near it: the
    /// whole control fades to see-through, still taking its fingers.
    bool SeeThrough = false;
    static constexpr float SeeThroughAlpha = 0.3f;
    /// The control's opacity now (it eases toward its target in an eighth of a second).
    float Opacity() const { return opacity; }
    Color Idle{0.05f, 0.06f, 0.08f, 0.35f};
    Color Active{0.69f, 0.99f, 0.05f, 0.55f};
    /// The main label and the sub-label (may be empty), recoloured with the look.
    Ref<Text> Label, Sub;
    Color LabelColor{0.96f, 0.96f, 0.96f, 1}, SubColor{1, 1, 1, 0.7f};
    Color LitLabelColor{0.04f, 0.04f, 0.05f, 1};
    /// The highlight's opacity pulses between these: never so thin that the dark labels
    /// lose the lime under them, whatever the track behind.
    static constexpr float HighlightMinAlpha = 0.6f, HighlightMaxAlpha = 0.9f;

    int Pointers() const { return pointers; }

    unsigned PointerEvents() const override { return Down | Up; }
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnDisable() override;
    void Update() override;
    /// Refreshes the look.
    void Visual();

private:
    int pointers = 0;
    float opacity = 1;
};

}  // namespace tw
