/*
 * Drawing goes straight to the current device, and nothing happens on the null device. Blit sets
 * the target and viewport and leaves them set, while DrawMeshNow draws into whatever target is
 * already current.
 */
#include "engine/render/Graphics.h"

#include <cstring>

#include "engine/render/GraphicsDevice.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ShaderLibrary.h"

namespace tw {

namespace {
// Never destroyed, so no destructor runs at process exit.
Material& CopyMaterial() {
    static auto* m = new Material(Shader::Find(ShaderLibrary::BlitShader));
    return *m;
}
}  // namespace

void Graphics::Blit(Texture* src, RenderTexture* dst, Material* material, int pass) {
    GraphicsDevice& device = GraphicsDevice::Current();
    if (device.IsNull()) return;
    if (!dst) dst = activeFrame;
    if (!dst) return;
    if (!material || !material->GetShader() || !material->GetShader()->IsSupported()) {
        material = &CopyMaterial();
        pass = 0;
    }
    // The source stays set on the material after the call, the shared copy material included.
    if (src) material->SetTexture("_MainTex", src);
    device.SetTarget(dst);
    device.SetViewport(0, 0, dst->Width(), dst->Height());
    int passes = material->GetShader()->PassCount();
    if (pass >= passes) return;
    if (pass >= 0) {
        device.DrawFullscreen(*material, pass);
    } else {
        for (int p = 0; p < passes; ++p) device.DrawFullscreen(*material, p);
    }
}

void Graphics::DrawMeshNow(const Mesh& mesh, const Mat4& matrix, Material& material, int pass) {
    GraphicsDevice& device = GraphicsDevice::Current();
    if (device.IsNull()) return;
    float data[16 + 4 * Shader::MaxInstancedProperties];
    std::memcpy(data, &matrix, sizeof(Mat4));
    material.WriteInstanceValues(data + 16);
    // Two instanced properties give 16 + 4 * 2 = 24 floats; only these are filled, though data has
    // room for the maximum.
    int floats = 16 + 4 * static_cast<int>(material.GetShader()->InstancedProperties().size());
    device.DrawMesh(mesh, material, pass, {data, 1, floats}, false);
}

}  // namespace tw
