/*
 * Builds sprites over a texture rectangle; FromPixels tries the shared atlas first and falls back
 * to a texture of its own, and both paths end in Create, which replaces a non-positive scale and
 * raises negative borders to zero.
 */
#include "engine/ui/Sprite.h"

#include "engine/ui/UIAtlas.h"

namespace tw {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, UIRect rect, Vec2 pivot,
                                       float pixelsPerUnit, Vec4 border) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    s->border = glm::max(border, Vec4(0.0f));
    return s;
}

std::shared_ptr<Sprite> Sprite::FromPixels(int w, int h, const std::vector<uint8_t>& rgba,
                                           Vec4 border, Vec2 pivot, float pixelsPerUnit) {
    // Widening w first makes the whole product size_t, so large sizes don't overflow int; a buffer
    // of the wrong length gives null.
    if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * h * 4) return nullptr;
    UIAtlas& atlas = UIAtlas::Shared();
    UIAtlas::Slot slot;
    if (atlas.AddSprite(rgba.data(), w, h, slot))
        return Create(atlas.Texture(),
                      {float(slot.X), float(slot.Y), float(slot.Width), float(slot.Height)}, pivot,
                      pixelsPerUnit, border);
    auto tex = Texture2D::Create(w, h, false);
    tex->Wrap = TextureWrapMode::Clamp;
    tex->SetPixels32(rgba);
    tex->Apply();
    return Create(tex, {0, 0, float(w), float(h)}, pivot, pixelsPerUnit, border);
}

Vec2 Sprite::UV(Vec2 p) const {
    if (!texture) return Vec2(0.0f);
    // Pixel 64 across a texture 256 wide gives 0.25.
    return {p.x / float(texture->Width()), p.y / float(texture->Height())};
}

}  // namespace tw
