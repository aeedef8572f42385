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

    /// Sends the pixels to the device; mipmaps are rebuilt when the texture has a mip chain.
    void Apply() { Touch(); }
    bool MipChain() const { return mipChain; }

    /// Shared 1 x 1 defaults for unset texture properties.
    static std::shared_ptr<Texture2D> White();
    static std::shared_ptr<Texture2D> Black();
    static std::shared_ptr<Texture2D> Gray();

private:
    std::vector<uint8_t> pixels;
    bool mipChain;
};

}  // namespace tw
