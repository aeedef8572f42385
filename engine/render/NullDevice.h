/*
 * Stands in for a graphics device where there is no GL: it takes the whole drawing interface and
 * discards it. Prepare reports success for whatever shader it is given, while ReadPixels returns
 * false and leaves the pixel vector as it was, so a caller must check that result. IsNull is how
 * callers recognise it and skip rendering work altogether.
 */
#pragma once
#include "engine/render/GraphicsDevice.h"

namespace tw {

/// No GL: resources live in CPU memory only and draws do nothing.
class NullDevice : public GraphicsDevice {
public:
    bool IsNull() const override { return true; }
    std::string Describe() const override { return "null"; }
    bool Prepare(const Shader&) override { return true; }
    void Forget(uint64_t) override {}
    void SetTarget(RenderTexture*) override {}
    void SetViewport(int, int, int, int) override {}
    void SetScissor(const ScissorRect&) override {}
    void SetDepthBias(float, float) override {}
    void Clear(bool, bool, Color) override {}
    void SetFrameConstants(const FrameConstants&) override {}
    void SetShadowMap(RenderTexture*) override {}
    void DrawMesh(const Mesh&, const Material&, int, const InstanceData&, bool) override {}
    void DrawFullscreen(const Material&, int) override {}
    void Resolve(RenderTexture&, RenderTexture&) override {}
    void Copy(RenderTexture&, int, RenderTexture&, int) override {}
    void Present(RenderTexture&, int, int) override {}
    bool ReadPixels(RenderTexture&, std::vector<uint8_t>&) override { return false; }
};

}  // namespace tw
