/*
 * Registers itself on its element's RectTransform and, when Apply is called, resizes the fitted
 * axes to the layout group's preferred size.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/scene/Object.h"
#include "engine/ui/LayoutGroup.h"

namespace tw {

void ContentSizeFitter::Awake() {
    rt = RectTransform::Of(GetObject());
    rt->fitter = this;
}

void ContentSizeFitter::OnDestroy() {
    if (rt && !rt->IsDestroying() && rt->fitter == this) rt->fitter = nullptr;
}

void ContentSizeFitter::Apply(RectTransform& self, Vec2 parentSize) const {
    if (!self.layout) return;
    Vec2 pref = self.layout->PreferredSize(self);
    // SizeDelta comes on top of the anchor span, so the span is taken off: a preferred width of
    // 300 with anchors 0 to 0.5 in a 400 wide parent gives 300 - 200 = 100.
    if (HorizontalFit == FitMode::PreferredSize)
        self.SizeDelta.x = pref.x - (self.AnchorMax.x - self.AnchorMin.x) * parentSize.x;
    if (VerticalFit == FitMode::PreferredSize)
        self.SizeDelta.y = pref.y - (self.AnchorMax.y - self.AnchorMin.y) * parentSize.y;
}

}  // namespace tw
