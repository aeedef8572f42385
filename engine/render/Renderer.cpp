#include "engine/render/Renderer.h"

#include "engine/render/Mesh.h"
#include "engine/scene/Object.h"

namespace tw {

namespace {
std::vector<Renderer*>& Registry() {
    static auto* r = new std::vector<Renderer*>();
    return *r;
}
}  // namespace

const std::vector<Renderer*>& Renderer::All() {
    return Registry();
}

void Renderer::OnEnable() {
    if (slot >= 0) return;
    slot = static_cast<int>(Registry().size());
    Registry().push_back(this);
}

void Renderer::OnDisable() {
    if (slot < 0) return;
    auto& r = Registry();
    r[static_cast<size_t>(slot)] = r.back();
    r[static_cast<size_t>(slot)]->slot = slot;
    r.pop_back();
    slot = -1;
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
    if (!m) return {};
    return m->GetBounds().Transformed(RenderMatrix());
}

}  // namespace tw
