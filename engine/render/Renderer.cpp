/*
 * Keeps enabled renderers in a shared registry and works out their world matrix and box from the
 * object's transform on each call, without caching.
 */
#include "engine/render/Renderer.h"

#include "engine/render/Mesh.h"
#include "engine/scene/EnabledList.h"
#include "engine/scene/Object.h"

namespace tw {

const std::vector<Renderer*>& Renderer::All() {
    return EnabledList<Renderer>::All();
}

void Renderer::OnEnable() {
    EnabledList<Renderer>::Add(this, slot);
}

void Renderer::OnDisable() {
    // The lambda gives the list access to the private slot of whichever renderer it passes in.
    EnabledList<Renderer>::Remove(slot, [](Renderer* c) -> int& { return c->slot; });
}

Material* Renderer::OwnMaterial() {
    if (!ownMaterial || !material) {
        material = std::make_shared<Material>(material ? *material : *Material::Default());
        ownMaterial = true;
    }
    return material.get();
}

Mat4 Renderer::RenderMatrix() const {
    return GetObject()->LocalToWorld();
}

Bounds Renderer::WorldBounds() const {
    const Mesh* m = RenderMesh();
    // Without a mesh the result is a default-constructed box.
    if (!m) return {};
    return m->GetBounds().Transformed(RenderMatrix());
}

}  // namespace tw
