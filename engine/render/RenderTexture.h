#pragma once
// A texture the device draws into: RGBA8 colour (optionally multisampled, then it can only be
// resolved, not sampled) or a depth texture (the shadow map). Temporary targets come from a
// pool: take them with GetTemporary, give them back with ReleaseTemporary in the same frame.
#include <memory>
#include <vector>

#include "engine/render/Texture.h"

namespace tw {

enum class RenderTextureFormat { Default, Depth };

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 24,
                  RenderTextureFormat format = RenderTextureFormat::Default, int samples = 1);
    static std::shared_ptr<RenderTexture> Create(
        int width, int height, int depthBits = 24,
        RenderTextureFormat format = RenderTextureFormat::Default, int samples = 1) {
        return std::make_shared<RenderTexture>(width, height, depthBits, format, samples);
    }

    bool IsRenderTexture() const override { return true; }
    int DepthBits() const { return depthBits; }
    RenderTextureFormat Format() const { return format; }
    int Samples() const { return samples; }
    /// New size; the contents are lost.
    void Resize(int width, int height);
    /// RGBA8 pixels, bottom row first; false without a GL device or for multisampled targets.
    bool ReadPixels(std::vector<uint8_t>& rgba);

    static RenderTexture* GetTemporary(int width, int height, int depthBits = 0,
                                       RenderTextureFormat format = RenderTextureFormat::Default,
                                       int samples = 1);
    static void ReleaseTemporary(RenderTexture* rt);
    /// Called once per frame by the renderer: frees pooled targets unused for a few frames.
    static void EndFrameTemporaries();
    static void ReleaseAllTemporaries();
    static int TemporariesInUse();
    static int TemporariesPooled();

private:
    int depthBits;
    RenderTextureFormat format;
    int samples;
};

}  // namespace tw
