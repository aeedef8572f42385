#pragma once
// A texture made from RGBA8 pixels. Row 0 of the pixel array is the bottom row (v = 0).
#include <memory>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/Math.h"

namespace tw {

class Texture2D : public Texture {
public:
    Texture2D(int width, int height, bool mipChain = true);
    static std::shared_ptr<Texture2D> Create(int width, int height, bool mipChain = true) {
        return std::make_shared<Texture2D>(width, height, mipChain);
    }

    /// width x height x 4 bytes; false (and nothing changes) when the size does not match.
    bool SetPixels32(const std::vector<uint8_t>& rgba);
    /// One colour per pixel, components clamped to 0..1.
    bool SetPixels(const std::vector<Color>& pixels);
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    const std::vector<uint8_t>& Pixels() const { return pixels; }
    /// Writable pixels; call Apply or ApplyRegion after changing them.
    uint8_t* PixelData() { return pixels.data(); }

    /// Sends the pixels to the device; mipmaps are rebuilt when the texture has a mip chain.
    void Apply() {
        regionPending = false;
        Touch();
    }
    /// Sends only this rectangle of changed pixels (atlases that grow glyph by glyph); several
    /// calls before the next draw add up to the rectangle that covers them all.
    void ApplyRegion(int x, int y, int w, int h);
    /// The changed rectangle and the version it applies on top of (the device uploads only
    /// the rectangle when its copy is at that version).
    bool RegionPending() const { return regionPending; }
    uint64_t RegionBase() const { return regionBase; }
    /// The device has the pixels: later rectangles start afresh.
    void RegionSent() { regionPending = false; }
    void Region(int& x0, int& y0, int& x1, int& y1) const {
        x0 = rx0, y0 = ry0, x1 = rx1, y1 = ry1;
    }
    bool MipChain() const { return mipChain; }

    /// Shared 1 x 1 defaults for unset texture properties.
    static std::shared_ptr<Texture2D> White();
    static std::shared_ptr<Texture2D> Black();
    static std::shared_ptr<Texture2D> Gray();

private:
    std::vector<uint8_t> pixels;
    bool mipChain;
    bool regionPending = false;
    uint64_t regionBase = 0;
    int rx0 = 0, ry0 = 0, rx1 = 0, ry1 = 0;
};

}  // namespace tw
