#pragma once
// Immediate drawing: blits between render targets (post-processing) and single meshes.
#include "engine/scene/Math.h"

namespace tw {

class Material;
class Mesh;
class RenderTexture;
class Texture;

class Graphics {
public:
    /// Draws source through the material into destination, with "_MainTex" = source. No
    /// material (or one whose shader does not build here): a plain copy. pass -1 runs every
    /// pass in order. A null destination means the frame being rendered.
    static void Blit(Texture* source, RenderTexture* destination, Material* material = nullptr,
                     int pass = -1);
    /// Draws a mesh now into the current target with the current camera's values.
    static void DrawMeshNow(const Mesh& mesh, const Mat4& matrix, Material& material, int pass = 0);

    /// The frame the renderer is drawing (null outside a frame).
    static RenderTexture* ActiveFrame() { return activeFrame; }
    static void SetActiveFrame(RenderTexture* frame) { activeFrame = frame; }

private:
    static inline RenderTexture* activeFrame = nullptr;
};

}  // namespace tw
