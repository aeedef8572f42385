#pragma once
// Draws a mesh (a built-in shape or a custom one) with a material.
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace tw {

class MeshRenderer : public Renderer {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat = nullptr)
        : mesh(std::move(m)) {
        if (mat) SetSharedMaterial(std::move(mat));
    }

    std::shared_ptr<Mesh> GetMesh() const { return mesh; }
    void SetMesh(std::shared_ptr<Mesh> m) { mesh = std::move(m); }

    const Mesh* RenderMesh() const override { return mesh.get(); }

private:
    std::shared_ptr<Mesh> mesh;
};

}  // namespace tw
