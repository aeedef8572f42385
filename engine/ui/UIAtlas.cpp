/*
 * Packs sprites and glyph bitmaps into one texture by shelves, rows of fixed height filled from
 * left to right. Place finds or opens a shelf for either kind and refuses when a new one would
 * cross into the other kind's space. The Add methods then write pixels to the texture's memory and
 * pass the changed region to ApplyRegion.
 */
#include "engine/ui/UIAtlas.h"

#include <algorithm>
#include <cstring>

namespace tw {

UIAtlas::UIAtlas(int s) : size(s), texture(Texture2D::Create(s, s, false)) {
    texture->Filter = FilterMode::Bilinear;
    texture->Wrap = TextureWrapMode::Clamp;
    std::memset(texture->PixelData(), 0, static_cast<size_t>(s) * s * 4);
    // A white 4 x 4 block in the top-left corner for untextured quads.
    uint8_t* px = texture->PixelData();
    // Rows are stored bottom first, so the top four are s - 4 to s - 1. WhiteUV points inside this
    // block, where bilinear filtering blends white with white.
    for (int y = s - 4; y < s; ++y)
        for (int x = 0; x < 4; ++x) std::memset(px + (static_cast<size_t>(y) * s + x) * 4, 255, 4);
    spriteShelves.push_back({s - 4, 4, 4});
    spriteBottom = s - 4;
    texture->Apply();
}

// Allocated once and not deleted, so static destructors can still use it.
UIAtlas& UIAtlas::Shared() {
    static UIAtlas* atlas = new UIAtlas();
    return *atlas;
}

bool UIAtlas::Place(std::vector<Shelf>& shelves, bool down, int w, int h, int& x, int& y) {
    if (w > size || h > size) return false;
    // Best shelf: tall enough, not much taller, with room left.
    Shelf* best = nullptr;
    // For h = 12, shelves 12 to 18 rows high qualify and the lowest wins, which limits wasted
    // rows.
    for (Shelf& s : shelves)
        if (s.Height >= h && s.Height <= h + h / 3 + 2 && s.Used + w <= size &&
            (!best || s.Height < best->Height))
            best = &s;
    if (!best) {
        int top = down ? spriteBottom : glyphTop;
        int ny = down ? top - h : top;
        // Nothing has changed yet, so a refusal leaves the shelves as they were.
        if (down ? ny < glyphTop : ny + h > spriteBottom) return false;
        shelves.push_back({ny, h, 0});
        if (down)
            spriteBottom = ny;
        else
            glyphTop = ny + h;
        best = &shelves.back();
    }
    x = best->Used;
    y = best->Y;
    best->Used += w;
    return true;
}

bool UIAtlas::AddSprite(const uint8_t* rgba, int w, int h, Slot& out, int pad) {
    int x, y;
    if (w <= 0 || h <= 0 || !Place(spriteShelves, true, w + 2 * pad, h + 2 * pad, x, y))
        return false;
    uint8_t* px = texture->PixelData();
    for (int j = -pad; j < h + pad; ++j) {
        // Padding reads the nearest edge pixel: j = -2 and j = -1 both copy row 0.
        int sj = std::clamp(j, 0, h - 1);
        for (int i = -pad; i < w + pad; ++i) {
            int si = std::clamp(i, 0, w - 1);
            std::memcpy(px + (static_cast<size_t>(y + pad + j) * size + x + pad + i) * 4,
                        rgba + (static_cast<size_t>(sj) * w + si) * 4, 4);
        }
    }
    texture->ApplyRegion(x, y, w + 2 * pad, h + 2 * pad);
    out = {x + pad, y + pad, w, h};
    return true;
}

bool UIAtlas::AddGlyph(const uint8_t* coverage, int w, int h, int pitch, Slot& out) {
    int x, y;
    if (w <= 0 || h <= 0) {
        // A blank glyph succeeds without taking room; false would look like a full atlas.
        out = {0, 0, 0, 0};
        return true;
    }
    if (!Place(glyphShelves, false, w + 2, h + 2, x, y)) return false;
    uint8_t* px = texture->PixelData();
    for (int j = 0; j < h; ++j) {
        const uint8_t* src = coverage + static_cast<size_t>(h - 1 - j) * pitch;  // flip rows
        uint8_t* dst = px + (static_cast<size_t>(y + 1 + j) * size + x + 1) * 4;
        for (int i = 0; i < w; ++i, dst += 4) {
            dst[0] = dst[1] = dst[2] = 255;
            dst[3] = src[i];
        }
    }
    // The border is not written above: it relies on the constructor and DropGlyphs having zeroed
    // this space.
    texture->ApplyRegion(x, y, w + 2, h + 2);
    out = {x + 1, y + 1, w, h};
    return true;
}

void UIAtlas::DropGlyphs() {
    if (glyphTop > 0) {
        // Must come before glyphTop is reset, as it gives the rows to clear. Sprites lie above
        // them.
        std::memset(texture->PixelData(), 0, static_cast<size_t>(glyphTop) * size * 4);
        texture->ApplyRegion(0, 0, size, glyphTop);
    }
    glyphShelves.clear();
    glyphTop = 0;
    ++generation;
}

}  // namespace tw
