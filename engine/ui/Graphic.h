#pragma once
// Something an interface element draws: a colour, the quads it fills in, whether it takes
// pointer hits. The owning canvas asks for the quads again only when the graphic says it
// changed (SetVerticesDirty) or its rectangle or the canvas scale changed.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIVertex.h"

namespace tw {

class Graphic : public Component {
public:
    /// Pointer hits land on this graphic (also when it is fully transparent).
    bool RaycastTarget = true;

    void Awake() override;
    void OnEnable() override { SetVerticesDirty(); }
    void OnDestroy() override;

    RectTransform* Rect() const { return rt; }
    Color GetColor() const { return color; }
    void SetColor(Color c);
    /// Multiplier on top of the colour (state tints of buttons; it does not change GetColor).
    Color Tint() const { return tint; }
    void SetTint(Color c) { tint = c; }

    void SetVerticesDirty() { dirty = true; }
    /// The texture the quads sample; the shared interface atlas unless a sprite says else.
    virtual const std::shared_ptr<Texture2D>& MainTexture() const;
    /// Fills quads relative to the element's pivot, in reference units; pixelScale is the
    /// number of screen pixels per reference unit (text rasterises at that size).
    virtual void Populate(std::vector<UIVertex>& out, const UIRect& rect, float pixelScale) = 0;
    /// Asked on every layout pass: whether the quads must be filled again for another reason
    /// (text whose glyphs left the atlas).
    virtual bool NeedsRepopulate() const { return false; }
    /// Whether the canvas puts the element's origin on a whole pixel (crisp text).
    virtual bool SnapToPixels() const { return false; }
    /// Hit test in the element's local units (the rectangle by default).
    virtual bool HitLocal(Vec2 p) const { return rt && rt->Rect().Contains(p); }

    /// The quads as last filled (after effects), in local units.
    const std::vector<UIVertex>& Vertices() const { return verts; }

protected:
    RectTransform* rt = nullptr;
    Color color = Color::White();
    Color tint = Color::White();
    bool dirty = true;

private:
    friend class Canvas;
    std::vector<UIVertex> verts;
    UIRect builtRect{};
    float builtScale = 0;
    uint64_t version = 0;
};

}  // namespace tw
