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
    /// Puts a child's anchors at the group's upper-left corner and its rectangle at x right
    /// of the left edge and y below the top, with the given size.
    static void PlaceChild(RectTransform& c, float x, float y, float w, float h);
    /// Active children that are interface elements, in order (no allocation once warm).
    const std::vector<RectTransform*>& Children(const RectTransform& self) const;
    RectTransform* rt = nullptr;

private:
    mutable std::vector<RectTransform*> children;
};

}  // namespace tw
