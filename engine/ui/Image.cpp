/*
 * Fills an image's quads in one of three ways: a plain coloured rectangle when there is no sprite
 * texture, nine slices when the type is Sliced and the sprite has a border, or a single stretched
 * quad. The plain case samples the white spot of the shared atlas, which is also the texture
 * MainTexture then returns, so the two must agree.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/ui/UIAtlas.h"

namespace tw {

namespace {
// Sprite pixels per reference unit at the canvas's reference density.
constexpr float ReferencePixelsPerUnit = 100;
}  // namespace

void Image::SetSprite(std::shared_ptr<Sprite> s) {
    if (s == sprite) return;
    sprite = std::move(s);
    dirty = true;
}

void Image::SetType(Type t) {
    if (t == type) return;
    type = t;
    dirty = true;
}

void Image::SetPreserveAspect(bool on) {
    if (on == preserveAspect) return;
    preserveAspect = on;
    dirty = true;
}

const std::shared_ptr<Texture2D>& Image::MainTexture() const {
    if (sprite && sprite->GetTexture()) return sprite->SharedTexture();
    return Graphic::MainTexture();
}

void Image::Populate(std::vector<UIVertex>& out, const UIRect& rect, float) {
    UIRect r = rect;
    // Fully transparent images (hit areas of lists) draw nothing but still take hits.
    if (r.Width <= 0 || r.Height <= 0 || color.a <= 0) return;
    if (!sprite || !sprite->GetTexture()) {
        Vec2 w = UIAtlas::Shared().WhiteUV();
        AddQuad(out, r.Min(), r.Max(), w, w, color);
        return;
    }
    const UIRect& px = sprite->Rect();
    Vec2 uv0 = sprite->UV(px.Min()), uv1 = sprite->UV(px.Max());
    if (type == Type::Sliced && sprite->HasBorder()) {
        // Turns border pixels into reference units: at 200 pixels per unit k is 0.5, and a 10
        // pixel border is drawn 5 wide.
        float k = ReferencePixelsPerUnit / sprite->PixelsPerUnit();
        Vec4 b = sprite->Border();  // left, bottom, right, top in pixels
        Vec4 e = b * k;
        // Borders wider than the rectangle shrink in proportion.
        for (int axis = 0; axis < 2; ++axis) {
            float size = axis == 0 ? r.Width : r.Height;
            float sum = e[axis] + e[axis + 2];
            // Borders of 30 and 10 on a width of 20 become 15 and 5, which leaves no middle.
            if (sum > size && sum > 0) {
                e[axis] *= size / sum;
                e[axis + 2] *= size / sum;
            }
        }
        float xs[4] = {r.X, r.X + e.x, r.XMax() - e.z, r.XMax()};
        float ys[4] = {r.Y, r.Y + e.y, r.YMax() - e.w, r.YMax()};
        // Texture coordinates use the unscaled border b, since shrinking e changes only where the
        // slices are drawn.
        Vec2 in0 = sprite->UV(px.Min() + Vec2(b.x, b.y));
        Vec2 in1 = sprite->UV(px.Max() - Vec2(b.z, b.w));
        float us[4] = {uv0.x, in0.x, in1.x, uv1.x};
        float vs[4] = {uv0.y, in0.y, in1.y, uv1.y};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                // Bands without width or height, such as a missing border side, add no quad.
                if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
                AddQuad(out, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]},
                        {us[i + 1], vs[j + 1]}, color);
            }
        return;
    }
    if (preserveAspect && px.Height > 0 && px.Width > 0) {
        float spriteRatio = px.Width / px.Height, rectRatio = r.Width / r.Height;
        Vec2 pivot = rt ? rt->Pivot : Vec2(0.5f);
        // A square sprite in a 200 by 100 rectangle is drawn 100 wide; with a centred pivot it
        // moves right by 50.
        if (rectRatio > spriteRatio) {
            float old = r.Width;
            r.Width = r.Height * spriteRatio;
            r.X += (old - r.Width) * pivot.x;
        } else {
            float old = r.Height;
            r.Height = r.Width / spriteRatio;
            r.Y += (old - r.Height) * pivot.y;
        }
    }
    AddQuad(out, r.Min(), r.Max(), uv0, uv1, color);
}

}  // namespace tw
