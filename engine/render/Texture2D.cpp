/*
 * Keeps RGBA8 pixels in memory and signals changes through the version number. The setters edit
 * only the array, so Apply or ApplyRegion must follow before the version moves on. ApplyRegion
 * also gathers the changed rectangle, while Apply drops it so that the whole image counts as
 * changed.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>

namespace tw {

namespace {
// Rounds to nearest after clamping: 0.5 gives 127.5 + 0.5 = 128.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f);
}

std::shared_ptr<Texture2D> Solid(uint8_t v, uint8_t a) {
    auto t = Texture2D::Create(1, 1, false);
    t->SetPixels32({v, v, v, a});
    t->Apply();
    return t;
}
}  // namespace

// Sizes the array from the base's clamped width and height, not from w and h; new pixels are
// opaque white.
Texture2D::Texture2D(int w, int h, bool mips)
    : Texture(w, h), pixels(static_cast<size_t>(width) * height * 4, 255), mipChain(mips) {}

bool Texture2D::SetPixels32(const std::vector<uint8_t>& rgba) {
    if (rgba.size() != pixels.size()) return false;
    pixels = rgba;
    return true;
}

bool Texture2D::SetPixels(const std::vector<Color>& colors) {
    if (colors.size() * 4 != pixels.size()) return false;
    for (size_t i = 0; i < colors.size(); ++i) {
        const Color& c = colors[i];
        pixels[i * 4 + 0] = ToByte(c.r);
        pixels[i * 4 + 1] = ToByte(c.g);
        pixels[i * 4 + 2] = ToByte(c.b);
        pixels[i * 4 + 3] = ToByte(c.a);
    }
    return true;
}

void Texture2D::ApplyRegion(int x, int y, int w, int h) {
    // The far edges are taken before x and y are clamped, so x = -2 with w = 5 covers columns 0 to
    // 2.
    int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (x >= x1 || y >= y1) return;
    if (!regionPending) {
        regionPending = true;
        // Read before Touch and kept while rectangles merge, so it names the version that lacks
        // all of them.
        regionBase = Version();
        rx0 = x, ry0 = y, rx1 = x1, ry1 = y1;
    } else {
        rx0 = std::min(rx0, x), ry0 = std::min(ry0, y);
        rx1 = std::max(rx1, x1), ry1 = std::max(ry1, y1);
    }
    Touch();
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    size_t i = (static_cast<size_t>(y) * width + x) * 4;
    pixels[i + 0] = ToByte(c.r);
    pixels[i + 1] = ToByte(c.g);
    pixels[i + 2] = ToByte(c.b);
    pixels[i + 3] = ToByte(c.a);
}

Color Texture2D::GetPixel(int x, int y) const {
    // Reads outside the image return the nearest edge pixel, whereas SetPixel ignores such
    // positions.
    x = Clamp(x, 0, width - 1);
    y = Clamp(y, 0, height - 1);
    size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f,
            pixels[i + 3] / 255.0f};
}

// Kept for the whole process, like the built-in meshes.
std::shared_ptr<Texture2D> Texture2D::White() {
    static auto* t = new std::shared_ptr<Texture2D>(Solid(255, 255));
    return *t;
}
std::shared_ptr<Texture2D> Texture2D::Black() {
    static auto* t = new std::shared_ptr<Texture2D>(Solid(0, 255));
    return *t;
}
std::shared_ptr<Texture2D> Texture2D::Gray() {
    static auto* t = new std::shared_ptr<Texture2D>(Solid(128, 255));
    return *t;
}

}  // namespace tw
