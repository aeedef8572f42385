#pragma once
// The one texture every canvas draws from: generated sprites and rasterised glyphs side by
// side, so that a whole screen is a single texture and batches break only at clipping.
//
// Sprites are kept for the life of the process and packed from the top down; glyphs are
// packed from the bottom up. When the two would meet, every glyph is dropped at once and
// Generation() grows: text then lays itself out again and re-rasterises what it shows.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/ui/UIVertex.h"

namespace tw {

class UIAtlas {
public:
    explicit UIAtlas(int size = 2048);
    /// The shared atlas of all canvases.
    static UIAtlas& Shared();

    const std::shared_ptr<Texture2D>& Texture() const { return texture; }
    int Size() const { return size; }

    /// Pixel rectangle of a placed image (inside its padding).
    struct Slot {
        int X = 0, Y = 0, Width = 0, Height = 0;
    };
    /// Copies w x h RGBA pixels (bottom row first) in with pad pixels of repeated edge around
    /// them, so bilinear filtering at the edge behaves as clamping. False when it cannot fit.
    bool AddSprite(const uint8_t* rgba, int w, int h, Slot& out, int pad = 2);
    /// Copies a w x h coverage bitmap (top row first, pitch bytes a row) in as white with that
    /// alpha, with one transparent pixel around it. False when the glyph space is full (call
    /// DropGlyphs and lay out again).
    bool AddGlyph(const uint8_t* coverage, int w, int h, int pitch, Slot& out);
    /// Forgets every glyph; Generation() grows.
    void DropGlyphs();
    uint64_t Generation() const { return generation; }

    /// Texture coordinates of a slot's corners and of a white texel (plain colour quads).
    Vec2 UV(float px, float py) const { return {px / size, py / size}; }
    Vec2 WhiteUV() const { return UV(1.0f, size - 1.0f); }

private:
    struct Shelf {
        int Y, Height, Used;
    };
    bool Place(std::vector<Shelf>& shelves, bool down, int w, int h, int& x, int& y);

    int size;
    std::shared_ptr<Texture2D> texture;
    std::vector<Shelf> spriteShelves;  // from the top down
    std::vector<Shelf> glyphShelves;   // from the bottom up
    int spriteBottom;                  // lowest row used by sprites
    int glyphTop = 0;                  // first row above the glyphs
    uint64_t generation = 1;
};

}  // namespace tw
