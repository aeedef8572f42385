/*
 * Declares a layout group that places its children in a column, with switches for how they fill
 * it.
 */
#pragma once
#include "engine/ui/LayoutGroup.h"

namespace tw {

/// Children stacked from the top down.
class VerticalLayoutGroup : public LayoutGroup {
public:
    float Spacing = 0;
    bool ChildControlWidth = true;
    bool ChildControlHeight = true;
    bool ChildForceExpandWidth = true;
    // Has an effect only while ChildControlHeight is also true.
    bool ChildForceExpandHeight = true;

    void Arrange(RectTransform& self) override;
    Vec2 PreferredSize(const RectTransform& self) const override;
};

}  // namespace tw
