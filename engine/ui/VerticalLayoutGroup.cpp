/*
 * Stacks children downward inside the padding, sharing spare height among them or using it to
 * align the whole stack. Heights come from SizeDelta.y, both when arranging and when reporting the
 * preferred size.
 */
#include "engine/ui/VerticalLayoutGroup.h"

#include <algorithm>

namespace tw {

void VerticalLayoutGroup::Arrange(RectTransform& self) {
    const auto& kids = Children(self);
    if (kids.empty()) return;
    const UIRect& r = self.Rect();
    float innerW = r.Width - Pad.Left - Pad.Right;
    float innerH = r.Height - Pad.Top - Pad.Bottom;
    Vec2 align = AnchorFraction(ChildAlignment);
    float total = Spacing * static_cast<float>(kids.size() - 1);
    for (RectTransform* c : kids) total += c->SizeDelta.y;
    float extra = 0;
    // With innerH 100, two children of 20 and Spacing 10, total is 50 and each child gains 25.
    // Children are not shrunk when total exceeds innerH.
    if (ChildControlHeight && ChildForceExpandHeight && innerH > total)
        extra = (innerH - total) / static_cast<float>(kids.size());
    float y = Pad.Top;
    if (!(ChildControlHeight && ChildForceExpandHeight) && innerH > total)
        y += (innerH - total) * (1 - align.y);
    for (RectTransform* c : kids) {
        float w = ChildControlWidth && ChildForceExpandWidth ? innerW : c->SizeDelta.x;
        // With split horizontal anchors the width is taken from the child's current rectangle
        // instead of SizeDelta.x.
        if (!ChildControlWidth && c->AnchorMin.x != c->AnchorMax.x) w = c->Rect().Width;
        float h = c->SizeDelta.y + extra;
        float x = Pad.Left + (innerW - w) * align.x;
        PlaceChild(*c, x, y, w, h);
        y += h + Spacing;
    }
}

Vec2 VerticalLayoutGroup::PreferredSize(const RectTransform& self) const {
    const auto& kids = Children(self);
    float h = Pad.Top + Pad.Bottom, w = 0;
    // Spacing counts between children, so an empty group reports its padding alone.
    for (size_t i = 0; i < kids.size(); ++i) {
        h += kids[i]->SizeDelta.y + (i > 0 ? Spacing : 0);
        w = std::max(w, kids[i]->SizeDelta.x);
    }
    return {w + Pad.Left + Pad.Right, h};
}

}  // namespace tw
