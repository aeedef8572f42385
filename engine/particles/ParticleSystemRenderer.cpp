#include "engine/particles/ParticleSystemRenderer.h"

#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"

namespace tw {

ParticleSystemRenderer::ParticleSystemRenderer() : mesh(std::make_shared<Mesh>()) {
    mesh->Name = "Particles";
    mesh->Dynamic = true;
    CastShadows = false;
    ReceiveShadows = false;
}

void ParticleSystemRenderer::Upload(SpriteGeometry& geometry, Mesh& mesh) {
    mesh.SetIndices({});  // never valid against a shorter vertex list in between
    mesh.SetPositions(std::move(geometry.Positions));
    mesh.SetUVs(std::move(geometry.UVs));
    mesh.SetColors(std::move(geometry.Colors));
    mesh.SetIndices(std::move(geometry.Indices));
    geometry.Clear();
}

void ParticleSystemRenderer::PrepareForCamera(const Camera& camera) {
    geometry.Clear();
    if (auto* ps = Get<ParticleSystem>())
        ps->BuildBillboards(camera.GetObject()->Rotation(), geometry);
    Upload(geometry, *mesh);
}

}  // namespace tw
