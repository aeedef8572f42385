#pragma once
// A scroll view: its content (a child of the viewport) follows drags, keeps moving with
// inertia after a release, steps with the mouse wheel, and at the ends either stops
// (clamped) or stretches and springs back (elastic). Runs on unscaled time. Clipping comes
// from a RectMask on the viewport.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

namespace tw {

class ScrollRect : public Component, public PointerHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> Content;
    /// The clipping rectangle; the scroll view's own element when unset.
    Ref<RectTransform> Viewport;
    bool Horizontal = true;
    bool Vertical = true;
    MovementType Movement = MovementType::Elastic;
    /// Seconds the spring back from an end takes, roughly.
    float Elasticity = 0.1f;
    bool Inertia = true;
    /// Fraction of the speed left after one second of gliding.
    float DecelerationRate = 0.135f;
    /// Reference units per wheel step.
    float ScrollSensitivity = 1;
    /// Current glide speed, reference units per second.
    Vec2 Velocity{0.0f};

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

    unsigned PointerEvents() const override { return PotentialDrag | Drag | Scroll; }
    void OnInitializePotentialDrag(const PointerEventData& e) override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void OnScroll(const PointerEventData& e) override;

    bool Dragging() const { return dragging; }
    /// 1 at the top, 0 at the bottom (content taller than the view).
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);
    /// The content's rectangle in the viewport's local units, moved by delta.
    UIRect ContentBounds(Vec2 delta = Vec2(0.0f)) const;
    /// How far the content must move (with delta applied first) to sit within the view.
    Vec2 CalculateOffset(Vec2 delta) const;

private:
    RectTransform* View() const;
    void SetContentPosition(Vec2 p);

    Vec2 pointerStart{0.0f};
    Vec2 contentStart{0.0f};
    Vec2 prevPosition{0.0f};
    bool dragging = false;
    bool wheelScrolling = false;
};

}  // namespace tw
