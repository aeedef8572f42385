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

const std::vector<RectTransform*>& LayoutGroup::Children(const RectTransform& self) const {
    children.clear();
    for (Object* ch : self.GetObject()->Children())
        if (ch->ActiveSelf() && !ch->IsDestroying())
            if (RectTransform* r = RectOf(ch)) children.push_back(r);
    return children;
}

namespace {
// Puts a child's anchors at the parent's upper-left corner and its rectangle at (x, y below
// the top) with the given size along the axes that are set.
void Place(RectTransform& c, float x, float y, float w, float h) {
    c.AnchorMin = c.AnchorMax = Vec2(0, 1);
    c.SizeDelta = Vec2(w, h);
    c.AnchoredPosition = Vec2(x + w * c.Pivot.x, -(y + h * (1 - c.Pivot.y)));
}
}  // namespace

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
    if (ChildControlHeight && ChildForceExpandHeight && innerH > total)
        extra = (innerH - total) / static_cast<float>(kids.size());
    float y = Pad.Top;
    if (!(ChildControlHeight && ChildForceExpandHeight) && innerH > total)
        y += (innerH - total) * (1 - align.y);
    for (RectTransform* c : kids) {
        float w = ChildControlWidth && ChildForceExpandWidth ? innerW : c->SizeDelta.x;
        if (!ChildControlWidth && c->AnchorMin.x != c->AnchorMax.x) w = c->Rect().Width;
        float h = c->SizeDelta.y + extra;
        float x = Pad.Left + (innerW - w) * align.x;
        Place(*c, x, y, w, h);
        y += h + Spacing;
    }
}

Vec2 VerticalLayoutGroup::PreferredSize(const RectTransform& self) const {
    const auto& kids = Children(self);
    float h = Pad.Top + Pad.Bottom, w = 0;
    for (size_t i = 0; i < kids.size(); ++i) {
        h += kids[i]->SizeDelta.y + (i > 0 ? Spacing : 0);
        w = std::max(w, kids[i]->SizeDelta.x);
    }
    return {w + Pad.Left + Pad.Right, h};
}

void GridLayoutGroup::Grid(const RectTransform& self, int n, int& cols, int& rows) const {
    int k = std::max(1, ConstraintCount);
    if (Constraint == ConstraintMode::FixedColumnCount) {
        cols = k;
        rows = (n + k - 1) / k;
    } else if (Constraint == ConstraintMode::FixedRowCount) {
        rows = k;
        cols = (n + k - 1) / k;
    } else {
        float innerW = self.Rect().Width - Pad.Left - Pad.Right;
        cols = std::max(1, static_cast<int>(std::floor((innerW + Spacing.x + 0.001f) /
                                                       (CellSize.x + Spacing.x))));
        rows = (n + cols - 1) / cols;
    }
}

void GridLayoutGroup::Arrange(RectTransform& self) {
    const auto& kids = Children(self);
    int n = static_cast<int>(kids.size());
    if (n == 0) return;
    int cols, rows;
    Grid(self, n, cols, rows);
    int usedCols = std::min(cols, n);
    const UIRect& r = self.Rect();
    float needW = usedCols * CellSize.x + (usedCols - 1) * Spacing.x;
    float needH = rows * CellSize.y + (rows - 1) * Spacing.y;
    Vec2 align = AnchorFraction(ChildAlignment);
    float x0 = Pad.Left + (r.Width - Pad.Left - Pad.Right - needW) * align.x;
    float y0 = Pad.Top + (r.Height - Pad.Top - Pad.Bottom - needH) * (1 - align.y);
    for (int i = 0; i < n; ++i) {
        int cx = i % cols, cy = i / cols;
        Place(*kids[static_cast<size_t>(i)], x0 + cx * (CellSize.x + Spacing.x),
              y0 + cy * (CellSize.y + Spacing.y), CellSize.x, CellSize.y);
    }
}

Vec2 GridLayoutGroup::PreferredSize(const RectTransform& self) const {
    int n = static_cast<int>(Children(self).size());
    if (n == 0) return {Pad.Left + Pad.Right, Pad.Top + Pad.Bottom};
    int cols, rows;
    Grid(self, n, cols, rows);
    return {Pad.Left + Pad.Right + cols * CellSize.x + (cols - 1) * Spacing.x,
            Pad.Top + Pad.Bottom + rows * CellSize.y + (rows - 1) * Spacing.y};
}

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
    if (HorizontalFit == FitMode::PreferredSize)
        self.SizeDelta.x = pref.x - (self.AnchorMax.x - self.AnchorMin.x) * parentSize.x;
    if (VerticalFit == FitMode::PreferredSize)
        self.SizeDelta.y = pref.y - (self.AnchorMax.y - self.AnchorMin.y) * parentSize.y;
}

}  // namespace tw
