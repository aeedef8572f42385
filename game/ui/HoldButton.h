#pragma once
// One of the six on-screen steering controls: counts the fingers on its image, presses the
// control when the first goes down and releases it when the last lifts (or the button is
// hidden), and shows an idle, a held or a pulsing tutorial-highlight look.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandler.h"
#include "game/core/Ctl.h"

namespace tw {

class HoldButton : public Component, public PointerHandler {
public:
    Ctl Control = Ctl::Tuck;
    Ref<Image> Bg;
    /// Tutorial highlight requested.
    bool Highlight = false;
    Color Idle{0.05f, 0.06f, 0.08f, 0.35f};
    Color Active{0.69f, 0.99f, 0.05f, 0.55f};

    int Pointers() const { return pointers; }

    unsigned PointerEvents() const override { return Down | Up; }
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnDisable() override;
    void Update() override { Visual(); }
    /// Refreshes the look.
    void Visual();

private:
    int pointers = 0;
};

}  // namespace tw
