#pragma once
// Shrinks a button a little while it is pressed and eases back when released. The press is a
// factor of its own: a Pulse on the same element swings on top of it (whichever of the two
// runs first in a frame, the element ends at the product of both).
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"
#include "engine/ui/PointerHandler.h"

namespace tw {

class ButtonFx : public Component, public PointerHandler {
public:
    unsigned PointerEvents() const override { return Down | Up; }
    void OnPointerDown(const PointerEventData&) override { target = Vec3(0.94f); }
    void OnPointerUp(const PointerEventData&) override { target = Vec3(1.0f); }
    void OnDisable() override;
    void Update() override;

    Vec3 Target() const { return target; }
    /// The press scale now, easing toward Target.
    Vec3 Press() const { return press; }

private:
    Vec3 target{1.0f};
    Vec3 press{1.0f};
};

}  // namespace tw
