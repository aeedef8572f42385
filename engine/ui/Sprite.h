#pragma once
// A rectangle of a texture drawn by interface images, with an optional nine-slice border
// (pixels kept unscaled at the left, bottom, right and top edges when the image stretches).
#include <memory>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/ui/UIVertex.h"

namespace tw {

class Sprite {
public:
    /// rect: pixel rectangle of the texture (origin bottom-left); border: left, bottom, right,
    /// top in pixels.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, UIRect rect,
                                          Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100,
                                          Vec4 border = Vec4(0.0f));
    /// A sprite of w x h RGBA pixels (bottom row first) packed into the shared interface
    /// atlas, so it draws in the same batch as text; in an own texture when the atlas is full.
    static std::shared_ptr<Sprite> FromPixels(int w, int h, const std::vector<uint8_t>& rgba,
                                              Vec4 border = Vec4(0.0f), Vec2 pivot = {0.5f, 0.5f},
                                              float pixelsPerUnit = 100);

    Texture2D* GetTexture() const { return texture.get(); }
    const std::shared_ptr<Texture2D>& SharedTexture() const { return texture; }
    const UIRect& Rect() const { return rect; }
    Vec4 Border() const { return border; }
    bool HasBorder() const { return border != Vec4(0.0f); }
    Vec2 Pivot() const { return pivot; }
    float PixelsPerUnit() const { return pixelsPerUnit; }
    /// Texture coordinate of a pixel position inside the texture.
    Vec2 UV(Vec2 pixel) const;

private:
    std::shared_ptr<Texture2D> texture;
    UIRect rect;
    Vec2 pivot{0.5f};
    float pixelsPerUnit = 100;
    Vec4 border{0.0f};
};

}  // namespace tw
