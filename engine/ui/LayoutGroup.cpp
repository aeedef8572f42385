/*
 * Registers the group with its element and gives derived groups their child list and placement.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Object.h"

namespace tw {

void LayoutGroup::Awake() {
    rt = RectTransform::Of(GetObject());
    rt->layout = this;
}

void LayoutGroup::OnDestroy() {
    if (rt && !rt->IsDestroying() && rt->layout == this) rt->layout = nullptr;
}

// Each call refills the same buffer, so a returned reference is overwritten by the next call.
const std::vector<RectTransform*>& LayoutGroup::Children(const RectTransform& self) const {
    children.clear();
    for (Object* ch : self.GetObject()->Children())
        if (ch->ActiveSelf() && !ch->IsDestroying())
            if (RectTransform* r = RectOf(ch)) children.push_back(r);
    return children;
}

void LayoutGroup::PlaceChild(RectTransform& c, float x, float y, float w, float h) {
    c.AnchorMin = c.AnchorMax = Vec2(0, 1);
    c.SizeDelta = Vec2(w, h);
    // Positions grow upward from the top anchor, hence the minus.
    c.AnchoredPosition = Vec2(x + w * c.Pivot.x, -(y + h * (1 - c.Pivot.y)));
}

}  // namespace tw
