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

class Shadow : public MeshEffect {
public:
    Color EffectColor() const { return color; }
    void SetEffectColor(Color c);
    Vec2 EffectDistance() const { return distance; }
    void SetEffectDistance(Vec2 d);
    /// The copy's alpha is the effect colour's times the graphic's (default on).
    bool UseGraphicAlpha = true;

    void Modify(std::vector<UIVertex>& verts) const override;

protected:
    /// Appends a copy of verts[start, end) moved by (x, y) and recoloured.
    void AddCopy(std::vector<UIVertex>& verts, size_t start, size_t end, float x, float y) const;
    Color color{0, 0, 0, 0.5f};
    Vec2 distance{1, -1};
};

class Outline : public Shadow {
public:
    void Modify(std::vector<UIVertex>& verts) const override;
};

}  // namespace tw
