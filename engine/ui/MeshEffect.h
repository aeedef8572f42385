#pragma once
// Effects that change a graphic's quads on the same element: a drop shadow draws a recoloured
// copy beneath it, an outline four copies offset to the corners. Effects apply in the order
// they were added, each to what the previous one left.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/UIVertex.h"

namespace tw {

class RectTransform;

class MeshEffect : public Component {
public:
    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override { Changed(); }
    void OnDisable() override { Changed(); }
    virtual void Modify(std::vector<UIVertex>& verts) const = 0;

protected:
    /// Tells the graphic of this element to fill its quads again.
    void Changed();
    RectTransform* rt = nullptr;
};

}  // namespace tw
