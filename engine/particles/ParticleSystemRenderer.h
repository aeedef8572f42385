#pragma once
// Draws the particles of the ParticleSystem on the same object as camera-facing squares with
// its material (the effects use one shared sprite material). The squares are rebuilt in world
// space for each camera, so the mesh is drawn with an identity matrix and never batched.
#include <memory>

#include "engine/particles/SpriteGeometry.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace tw {

class ParticleSystem;

class ParticleSystemRenderer : public Renderer {
public:
    ParticleSystemRenderer();

    const Mesh* RenderMesh() const override { return mesh.get(); }
    Mat4 RenderMatrix() const override { return Mat4(1.0f); }
    void PrepareForCamera(const Camera& camera) override;
    bool Batchable() const override { return false; }

    /// Hands geometry to mesh (geometry is left empty, with the mesh's old arrays' room).
    static void Upload(SpriteGeometry& geometry, Mesh& mesh);

private:
    std::shared_ptr<Mesh> mesh;
    SpriteGeometry geometry;
};

}  // namespace tw
