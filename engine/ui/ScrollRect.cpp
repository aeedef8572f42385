/*
 * Moves the content by writing its AnchoredPosition through SetContentPosition, which drags, wheel
 * steps, glides and normalized positions share. CalculateOffset supplies the correction back to
 * the ends, and each movement type uses it differently: clamped adds it at once, elastic leaves
 * part of it for LateUpdate to spring away, unrestricted gets zero. OnBeginDrag must record the
 * starting points before OnDrag does anything, and LateUpdate turns the drag's motion into
 * Velocity for the glide after release.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/platform/Time.h"
#include "engine/scene/Object.h"

namespace tw {

namespace {
// Eases an overshoot so that it grows ever more slowly and stays below viewSize, keeping its sign.
// In a view of 400, an overshoot of 100 gives 400 * (1 - 1 / 1.1375), about 48.
float RubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::abs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}
}  // namespace

void ScrollRect::Awake() {
    RectTransform::Of(GetObject());
}

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = Viewport.Get()) return v;
    return RectOf(GetObject());
}

UIRect ScrollRect::ContentBounds(Vec2 delta) const {
    RectTransform* c = Content.Get();
    RectTransform* v = View();
    if (!c || !v) return {};
    Vec2 pivot;
    // RectIn reads the live layout values, so a position set earlier this frame counts at once,
    // while the view's Rect is from the last layout pass.
    UIRect r = c->RectIn(v->Rect(), pivot);
    Vec3 s = c->GetObject()->LocalScale();
    return {pivot.x + delta.x + r.X * s.x, pivot.y + delta.y + r.Y * s.y, r.Width * s.x,
            r.Height * s.y};
}

Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset(0.0f);
    RectTransform* v = View();
    RectTransform* c = Content.Get();
    if (Movement == MovementType::Unrestricted || !v || !c) return offset;
    UIRect view = v->Rect();
    UIRect b = ContentBounds(delta);
    // Content smaller than the view counts as the view's size, grown about its pivot.
    Vec2 size = b.Size(), center = b.Center();
    // With a top pivot (1), content 100 high in a view of 400 has its centre lowered by 300 * 0.5
    // = 150, so its top edge stays where it was.
    Vec2 excess = view.Size() - size;
    if (excess.x > 0) {
        center.x -= excess.x * (c->Pivot.x - 0.5f);
        size.x = view.Width;
    }
    if (excess.y > 0) {
        center.y -= excess.y * (c->Pivot.y - 0.5f);
        size.y = view.Height;
    }
    Vec2 mn = center - size * 0.5f, mx = center + size * 0.5f;
    for (int axis = 0; axis < 2; ++axis) {
        if (axis == 0 ? !Horizontal : !Vertical) continue;
        float maxOffset = view.Max()[axis] - mx[axis];
        float minOffset = view.Min()[axis] - mn[axis];
        if (minOffset < -0.001f)
            offset[axis] = minOffset;
        else if (maxOffset > 0.001f)
            offset[axis] = maxOffset;
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vec2 p) {
    RectTransform* c = Content.Get();
    if (!c) return;
    if (!Horizontal) p.x = c->AnchoredPosition.x;
    if (!Vertical) p.y = c->AnchoredPosition.y;
    c->AnchoredPosition = p;
}

void ScrollRect::OnInitializePotentialDrag(const PointerEventData&) {
    Velocity = Vec2(0.0f);
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    RectTransform* v = View();
    if (!v || !Content) return;
    pointerStart = v->ScreenToLocal(e.Position);
    contentStart = Content->AnchoredPosition;
    dragging = true;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    RectTransform* v = View();
    if (!dragging || !v || !Content) return;
    // Measured from where the drag began, not from the last event, so corrections at the ends
    // don't add up and the content meets the pointer again on the way back.
    Vec2 pos = contentStart + (v->ScreenToLocal(e.Position) - pointerStart);
    Vec2 offset = CalculateOffset(pos - Content->AnchoredPosition);
    pos += offset;
    if (Movement == MovementType::Elastic) {
        UIRect view = v->Rect();
        if (offset.x != 0) pos.x -= RubberDelta(offset.x, view.Width);
        if (offset.y != 0) pos.y -= RubberDelta(offset.y, view.Height);
    }
    SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
    dragging = false;
}

void ScrollRect::OnScroll(const PointerEventData& e) {
    if (!Content) return;
    Vec2 delta = e.ScrollDelta;
    delta.y *= -1;  // wheel up shows what is above
    if (Vertical && !Horizontal) {
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (Horizontal && !Vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vec2 pos = Content->AnchoredPosition + delta * ScrollSensitivity;
    if (Movement == MovementType::Clamped) pos += CalculateOffset(pos - Content->AnchoredPosition);
    wheelScrolling = true;
    SetContentPosition(pos);
}

void ScrollRect::OnDisable() {
    dragging = false;
    Velocity = Vec2(0.0f);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = Content.Get();
    if (!c) return;
    float dt = Time::UnscaledDeltaTime;
    Vec2 offset = CalculateOffset(Vec2(0.0f));
    if (!dragging && (offset != Vec2(0.0f) || Velocity != Vec2(0.0f)) && dt > 0) {
        Vec2 pos = c->AnchoredPosition;
        for (int axis = 0; axis < 2; ++axis) {
            if (Movement == MovementType::Elastic && offset[axis] != 0) {
                float speed = Velocity[axis];
                // A wheel step past the end springs back with three times the smoothing time.
                float smooth = wheelScrolling ? Elasticity * 3 : Elasticity;
                pos[axis] = SmoothDamp(pos[axis], pos[axis] + offset[axis], speed, smooth, dt);
                if (std::abs(speed) < 1) speed = 0;
                Velocity[axis] = speed;
            } else if (Inertia) {
                // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a
                // speed of 1000 falls to 135 after one second, however many frames that took.
                Velocity[axis] *= std::pow(DecelerationRate, dt);
                if (std::abs(Velocity[axis]) < 1) Velocity[axis] = 0;
                pos[axis] += Velocity[axis] * dt;
            } else {
                Velocity[axis] = 0;
            }
        }
        if (Movement == MovementType::Clamped) pos += CalculateOffset(pos - c->AnchoredPosition);
        SetContentPosition(pos);
    }
    if (dragging && Inertia && dt > 0) {
        Vec2 v = (c->AnchoredPosition - prevPosition) / dt;
        // Blends towards the measured speed, by 16% at a dt of 0.016 and fully from 0.1 on, so one
        // jerky frame doesn't decide the release speed.
        Velocity = Velocity + (v - Velocity) * Clamp01(dt * 10);
    }
    if (offset == Vec2(0.0f)) wheelScrolling = false;
    prevPosition = c->AnchoredPosition;
}

float ScrollRect::VerticalNormalizedPosition() const {
    RectTransform* v = View();
    if (!v || !Content) return 0;
    UIRect b = ContentBounds(), view = v->Rect();
    if (b.Height <= view.Height) return view.Y > b.Y ? 1.0f : 0.0f;
    return (view.Y - b.Y) / (b.Height - view.Height);
}

void ScrollRect::SetVerticalNormalizedPosition(float n) {
    RectTransform* v = View();
    if (!v || !Content) return;
    UIRect b = ContentBounds(), view = v->Rect();
    float hidden = b.Height - view.Height;
    // With content 1000 high in a view from -200 to 200, n = 1 puts the bottom at -200 - 600 =
    // -800, which brings the top to 200.
    float want = view.Y - n * hidden;  // the content's bottom for this position
    Vec2 p = Content->AnchoredPosition;
    p.y += want - b.Y;
    SetContentPosition(p);
    Velocity = Vec2(0.0f);
}

}  // namespace tw
