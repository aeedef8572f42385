#include "game/athlete/GhostVisual.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

namespace tw {

namespace {

// One capsule per bone, local to the bone as the athlete's own pieces sit (pelvis, torso,
// head, then upper and lower arm and thigh and shin of each side).
struct GhostPiece {
    Vec3 Pos, Scale;
};
constexpr std::array<GhostPiece, RunRecord::Bones> Pieces{{
    {{0, 0, 0}, {0.33f, 0.17f, 0.31f}},
    {{0, 0.27f, 0}, {0.37f, 0.3f, 0.28f}},
    {{0, 0.17f, 0}, {0.3f, 0.15f, 0.3f}},
    {{0, -0.15f, 0}, {0.115f, 0.16f, 0.115f}},
    {{0, -0.17f, 0}, {0.1f, 0.19f, 0.1f}},
    {{0, -0.15f, 0}, {0.115f, 0.16f, 0.115f}},
    {{0, -0.17f, 0}, {0.1f, 0.19f, 0.1f}},
    {{0, -0.21f, 0}, {0.165f, 0.23f, 0.165f}},
    {{0.02f, -0.23f, 0}, {0.13f, 0.25f, 0.13f}},
    {{0, -0.21f, 0}, {0.165f, 0.23f, 0.165f}},
    {{0.02f, -0.23f, 0}, {0.13f, 0.25f, 0.13f}},
}};

// Just before the other see-through things: the ghost's pieces sort together into one batch.
constexpr int GhostQueue = RenderQueue::Transparent - 10;

}  // namespace

void GhostVisual::Awake() {
    static const std::shared_ptr<Mesh> mesh = Mesh::Primitive(PrimitiveType::Capsule);
    auto mat = Material::Create(Shader::Find(ShaderLibrary::SpriteShader));
    mat->Name = "Ghost";
    mat->SetColor(Tint);
    mat->SetRenderQueue(GhostQueue);
    Scene* scene = GetObject()->GetScene();
    for (size_t i = 0; i < pieces.size(); ++i) {
        Object* o = scene->Create("GhostPiece", GetObject());
        auto* r = o->Add<MeshRenderer>(mesh, mat);
        r->CastShadows = false;
        r->ReceiveShadows = false;
        o->SetLocalScale(Pieces[i].Scale);
        pieces[i] = o;
    }
    Show(nullptr);
}

bool GhostVisual::Visible() const {
    return run && pieces[0] && pieces[0]->ActiveSelf();
}

void GhostVisual::Show(const RunRecord* r) {
    run = r && r->PoseCount() > 0 ? r : nullptr;
    for (Object* o : pieces)
        if (o) o->SetActive(run != nullptr);
    if (run) SetTime(0);
}

void GhostVisual::SetTime(float t) {
    if (!run || !run->PoseAt(t, pos.data(), rot.data())) return;
    for (size_t i = 0; i < pieces.size(); ++i) {
        Object* o = pieces[i];
        o->SetPositionAndRotation(pos[i] + rot[i] * Pieces[i].Pos + Vec3(0, 0, Depth), rot[i]);
    }
}

}  // namespace tw
