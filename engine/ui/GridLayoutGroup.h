#pragma once
#include "engine/ui/LayoutGroup.h"

namespace tw {

/// Children in equal cells, left to right and top to bottom.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class ConstraintMode { Flexible, FixedColumnCount, FixedRowCount };
    Vec2 CellSize{100, 100};
    Vec2 Spacing{0, 0};
    ConstraintMode Constraint = ConstraintMode::Flexible;
    int ConstraintCount = 2;

    void Arrange(RectTransform& self) override;
    Vec2 PreferredSize(const RectTransform& self) const override;

private:
    void Grid(const RectTransform& self, int n, int& cols, int& rows) const;
};

}  // namespace tw
