#pragma once
// The layout rectangle of an interface element, placed relative to its parent's rectangle in
// canvas reference units (origin at the parent's lower left):
//   anchors   two points as fractions of the parent rectangle; equal anchors give a fixed
//             size, different ones stretch with the parent along that axis;
//   pivot     a point as a fraction of the element's own rectangle; position and scale
//             refer to it;
//   anchored position  offset of the pivot from the anchors' reference point;
//   size delta         the element's size minus the span between its anchors;
//   offset min / max   lower-left corner from the lower-left anchor and upper-right corner
//                      from the upper-right anchor (the alternative to position + size).
// The local scale is the object's own (uniform about the pivot); behaviours animate it.
//
// An element's children draw after it, later siblings on top. Every interface object carries
// a RectTransform as its first component; Create makes such objects.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Math.h"
#include "engine/scene/Object.h"
#include "engine/ui/UIVertex.h"

namespace tw {

class Canvas;
class CanvasGroup;
class ContentSizeFitter;
class Graphic;
class LayoutGroup;
class MeshEffect;
class RectMask;

class RectTransform : public Component {
public:
    Vec2 AnchorMin{0.5f, 0.5f};
    Vec2 AnchorMax{0.5f, 0.5f};
    Vec2 Pivot{0.5f, 0.5f};
    Vec2 AnchoredPosition{0.0f, 0.0f};
    Vec2 SizeDelta{100.0f, 100.0f};

    /// A new element named name under parent (local placement: its values are taken as
    /// given, not kept in world space). parent may be any object; null makes a root.
    static RectTransform* Create(std::string name, Object* parent, Scene* scene = nullptr);
    /// The element's RectTransform, added when it has none.
    static RectTransform* Of(Object* o);

    Vec2 OffsetMin() const { return AnchoredPosition - SizeDelta * Pivot; }
    Vec2 OffsetMax() const { return AnchoredPosition + SizeDelta * (Vec2(1.0f) - Pivot); }
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    /// Anchors to the whole parent with both offsets zero.
    void StretchToParent();

    /// Uniform local scale (the object's x scale) and setters that keep z at 1.
    float Scale() const { return GetObject()->LocalScale().x; }
    void SetScale(float s) { GetObject()->SetLocalScale(Vec3(s, s, 1.0f)); }
    void SetScale(Vec3 s) { GetObject()->SetLocalScale(s); }

    /// Rectangle this element had parent in the given rectangle: relative to its own pivot,
    /// in its own (unscaled) units. Pure function of the values above.
    UIRect RectIn(const UIRect& parentRect, Vec2& pivotInParent) const;

    // --- results of the owning canvas's last layout pass ---
    /// The rectangle relative to the pivot in reference units.
    const UIRect& Rect() const { return rect; }
    /// Screen pixels of a point given relative to the pivot: ScreenOffset + ScreenScale * p.
    Vec2 ScreenScale() const { return screenScale; }
    Vec2 ScreenOffset() const { return screenOffset; }
    Vec2 LocalToScreen(Vec2 p) const { return screenOffset + screenScale * p; }
    Vec2 ScreenToLocal(Vec2 s) const;
    /// The rectangle in screen pixels (origin bottom-left).
    UIRect ScreenRect() const;
    /// Where the pivot sits in the parent's rectangle (relative to the parent's pivot).
    Vec2 PivotInParent() const { return pivotInParent; }
    /// Whether a canvas laid this element out (it is under a canvas and active).
    bool LaidOut() const { return laidOut; }

    Canvas* GetCanvas() const;

    // Components of the same object, registered by themselves.
    Graphic* graphic = nullptr;
    LayoutGroup* layout = nullptr;
    ContentSizeFitter* fitter = nullptr;
    RectMask* mask = nullptr;
    CanvasGroup* group = nullptr;
    Canvas* canvas = nullptr;
    std::vector<MeshEffect*> effects;

private:
    friend class Canvas;
    UIRect rect{-50, -50, 100, 100};
    Vec2 pivotInParent{0.0f};
    Vec2 screenScale{1.0f};
    Vec2 screenOffset{0.0f};
    bool laidOut = false;
};

/// Fast lookup of an interface object's rectangle (its first component), else null.
inline RectTransform* RectOf(const Object* o) {
    const auto& cs = o->Components();
    if (cs.empty()) return nullptr;
    if (auto* r = dynamic_cast<RectTransform*>(cs.front().get()); r && !r->IsDestroying()) return r;
    return o->Get<RectTransform>();
}

}  // namespace tw
