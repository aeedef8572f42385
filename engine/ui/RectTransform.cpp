/*
 * Turns anchors, pivot, position and size delta into rectangles and converts points between screen
 * and element. RectIn depends only on those values and the given parent rectangle, while
 * ScreenToLocal and ScreenRect use the results stored by the canvas's layout pass and so lag
 * behind changes until the next one.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"

namespace tw {

RectTransform* RectTransform::Create(std::string name, Object* parent, Scene* scene) {
    Scene* s = parent ? parent->GetScene() : (scene ? scene : Scene::Current());
    Object* o = s->Create(std::move(name));
    if (parent) o->SetParent(parent, false);
    return o->Add<RectTransform>();
}

RectTransform* RectTransform::Of(Object* o) {
    if (!o) return nullptr;
    if (RectTransform* r = RectOf(o)) return r;
    return o->Add<RectTransform>();
}

// Size and position change together so that OffsetMax stays put: with pivot 0.5, size 100 and
// position 0, a minimum of -30 gives size 80 and position 10.
void RectTransform::SetOffsetMin(Vec2 v) {
    Vec2 offset = v - OffsetMin();
    SizeDelta -= offset;
    AnchoredPosition += offset * (Vec2(1.0f) - Pivot);
}

void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 offset = v - OffsetMax();
    SizeDelta += offset;
    AnchoredPosition += offset * Pivot;
}

void RectTransform::StretchToParent() {
    AnchorMin = Vec2(0.0f);
    AnchorMax = Vec2(1.0f);
    SetOffsetMin(Vec2(0.0f));
    SetOffsetMax(Vec2(0.0f));
}

UIRect RectTransform::RectIn(const UIRect& parent, Vec2& pivotPos) const {
    Vec2 pmin = parent.Min(), psize = parent.Size();
    Vec2 aMin = pmin + AnchorMin * psize, aMax = pmin + AnchorMax * psize;
    Vec2 size = (aMax - aMin) + SizeDelta;
    Vec2 ref = aMin + (aMax - aMin) * Pivot;
    pivotPos = ref + AnchoredPosition;
    return {-Pivot.x * size.x, -Pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::ScreenToLocal(Vec2 s) const {
    // An axis scaled to zero maps to 0 rather than dividing by zero.
    Vec2 k(screenScale.x != 0 ? 1.0f / screenScale.x : 0.0f,
           screenScale.y != 0 ? 1.0f / screenScale.y : 0.0f);
    return (s - screenOffset) * k;
}

UIRect RectTransform::ScreenRect() const {
    Vec2 a = LocalToScreen(rect.Min()), b = LocalToScreen(rect.Max());
    return UIRect::MinMax(glm::min(a, b), glm::max(a, b));
}

Canvas* RectTransform::GetCanvas() const {
    for (const Object* o = GetObject(); o; o = o->Parent())
        if (RectTransform* r = RectOf(o); r && r->canvas) return r->canvas;
    return nullptr;
}

}  // namespace tw
