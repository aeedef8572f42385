/*
 * Rebuilds the sprite mesh for each camera it is prepared for: the particle system writes squares
 * facing that camera into a scratch buffer, whose arrays are then swapped into the mesh.
 */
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
    mesh.SwapGeometry(geometry.Positions, geometry.UVs, geometry.Colors, geometry.Indices);
    geometry.Clear();
}

void ParticleSystemRenderer::PrepareForCamera(const Camera& camera) {
    geometry.Clear();
    // Nothing to build for a camera that cannot see the system.
    if (auto* ps = Get<ParticleSystem>();
        ps && ps->ParticleCount() > 0 && camera.ViewFrustum().Visible(ps->WorldBounds()))
        ps->BuildBillboards(camera.GetObject()->Rotation(), geometry);
    // The upload also happens with nothing built; otherwise the mesh would keep the squares made
    // for the previous camera.
    Upload(geometry, *mesh);
}

}  // namespace tw
