#pragma once
// Layout groups place their element's active children every layout pass, before the children
// are laid out themselves; they also report the size the children need (content-size fitters
// read it).
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextAnchor.h"

namespace tw {

struct Padding {
    float Left = 0, Right = 0, Top = 0, Bottom = 0;
    static Padding All(float v) { return {v, v, v, v}; }
};

class LayoutGroup : public Component {
public:
    Padding Pad;
    TextAnchor ChildAlignment = TextAnchor::UpperLeft;

    void Awake() override;
    void OnDestroy() override;

    /// Sets the children's anchors, positions and controlled sizes inside self's rectangle.
    virtual void Arrange(RectTransform& self) = 0;
    /// The size the children need, padding included.
    virtual Vec2 PreferredSize(const RectTransform& self) const = 0;

protected:
    /// Active children that are interface elements, in order (no allocation once warm).
    const std::vector<RectTransform*>& Children(const RectTransform& self) const;
    RectTransform* rt = nullptr;

private:
    mutable std::vector<RectTransform*> children;
};

/// Children stacked from the top down.
class VerticalLayoutGroup : public LayoutGroup {
public:
    float Spacing = 0;
    bool ChildControlWidth = true;
    bool ChildControlHeight = true;
    bool ChildForceExpandWidth = true;
    bool ChildForceExpandHeight = true;

    void Arrange(RectTransform& self) override;
    Vec2 PreferredSize(const RectTransform& self) const override;
};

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

/// Sizes its element to what its layout group needs, per axis.
class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, PreferredSize };
    FitMode HorizontalFit = FitMode::Unconstrained;
    FitMode VerticalFit = FitMode::Unconstrained;

    void Awake() override;
    void OnDestroy() override;
    /// Sets self's size delta for the fitted axes; parentSize is the parent rectangle's size.
    void Apply(RectTransform& self, Vec2 parentSize) const;

private:
    RectTransform* rt = nullptr;
};

}  // namespace tw
