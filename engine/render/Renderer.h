#pragma once
// Base of everything the camera draws: a mesh with a material at the object's transform.
// Live renderers keep themselves in a registry (subclasses that override OnEnable/OnDisable
// call these).
#include <memory>
#include <vector>

#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace tw {

class Camera;
class Mesh;

class Renderer : public Component {
public:
    bool CastShadows = true;
    bool ReceiveShadows = true;

    std::shared_ptr<Material> SharedMaterial() const { return material; }
    void SetSharedMaterial(std::shared_ptr<Material> m) { material = std::move(m); }
    /// This renderer's own material: a copy of the shared one made on first use.
    Material* OwnMaterial();

    /// The mesh to draw this frame, or null.
    virtual const Mesh* RenderMesh() const = 0;
    /// Object-to-world of the mesh.
    virtual Mat4 RenderMatrix() const;
    /// Called once per camera before culling (dynamic meshes are rebuilt here).
    virtual void PrepareForCamera(const Camera&) {}
    /// Instanced with others of the same mesh and material key.
    virtual bool Batchable() const { return true; }
    /// World-space box of the mesh.
    Bounds WorldBounds() const;

    void OnEnable() override;
    void OnDisable() override;

    /// Live renderers of every scene.
    static const std::vector<Renderer*>& All();

private:
    std::shared_ptr<Material> material = Material::Default();
    bool ownMaterial = false;
    int slot = -1;
};

}  // namespace tw
