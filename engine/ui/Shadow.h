#pragma once
// A recoloured copy of the graphic's quads, offset by the effect distance, drawn beneath it.
#include "engine/ui/MeshEffect.h"

namespace tw {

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

}  // namespace tw
