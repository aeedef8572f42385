#pragma once
// Base of sampled images. Textures live in shared pointers (materials hold them that way).
#include <cstdint>
#include <memory>

namespace tw {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture : public std::enable_shared_from_this<Texture> {
public:
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    FilterMode Filter = FilterMode::Bilinear;
    TextureWrapMode Wrap = TextureWrapMode::Repeat;

    int Width() const { return width; }
    int Height() const { return height; }
    uint64_t Id() const { return id; }
    /// Grows when the contents or the size change (the device re-uploads).
    uint64_t Version() const { return version; }
    virtual bool IsRenderTexture() const { return false; }

protected:
    Texture(int w, int h);
    void Touch() { ++version; }

    int width, height;

private:
    uint64_t id;
    uint64_t version = 1;
};

}  // namespace tw
