/*
 * Places children in equal cells, row by row from the top left, and reports the size such a grid
 * takes. Grid turns the child count and the constraint into columns and rows for both Arrange and
 * PreferredSize.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace tw {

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
        // A row has one gap fewer than cells, so one gap is added before dividing: 320 wide, cells
        // of 100, spacing 10 give 330 / 110 = 3. The small addend keeps rounding from losing an
        // exact fit.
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
    // y0 runs down from the top, hence the flipped fraction. A grid taller than the space makes
    // the leftover negative and overflows.
    float y0 = Pad.Top + (r.Height - Pad.Top - Pad.Bottom - needH) * (1 - align.y);
    for (int i = 0; i < n; ++i) {
        int cx = i % cols, cy = i / cols;
        PlaceChild(*kids[static_cast<size_t>(i)], x0 + cx * (CellSize.x + Spacing.x),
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

}  // namespace tw
