/*
 * Places a dark quad on the ground below a point supplied from outside. Awake prepares the quad
 * once, hidden; LateUpdate then looks for the ground by ray and either moves, scales and shows the
 * quad or hides it. Without a target, a tinted material, a physics world or a ground hit it stays
 * hidden.
 */
#include "game/athlete/BlobShadow.h"

#include "engine/Primitive.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/fx/Fx.h"

namespace tw {

float BlobShadow::SizeAt(float distance) {
    // The clamp holds both ends: a distance of 5.2 gives t = 0.5 and a size of 0.75, and from 9.2
    // up the size stays 0.4.
    float t = Clamp01((distance - NearHeight) * ShrinkRate);
    return NearSize + (FarSize - NearSize) * t;
}

void BlobShadow::Awake() {
    Object* self = GetObject();
    Object* q = CreatePrimitive(PrimitiveType::Quad, "BlobShadow");
    if (!q) return;
    q->SetParent(self, false);
    // A collider left on the quad could itself be hit by the ground ray.
    for (Collider* c : q->GetAll<Collider>()) q->GetScene()->DestroyImmediate(c);
    if (auto* r = q->Get<MeshRenderer>()) {
        if (auto particle = Fx::ParticleMat()) {
            // A copy, so that the tint does not reach the material Fx::ParticleMat hands out.
            auto m = std::make_shared<Material>(*particle);
            m->SetColor(Tint);
            r->SetSharedMaterial(std::move(m));
            hasMaterial = true;
        }
        r->CastShadows = false;
        r->ReceiveShadows = false;
    }
    q->SetActive(false);
    quad = q;
}

void BlobShadow::OnDestroy() {
    if (Object* q = quad.Get()) q->GetScene()->Destroy(q);
}

void BlobShadow::Hide() {
    if (Object* q = quad.Get()) q->SetActive(false);
}

void BlobShadow::LateUpdate() {
    Object* q = quad.Get();
    if (!q) return;
    // Without the soft dot the quad would be an opaque square: better no shadow at all.
    std::optional<Vec3> view = hasMaterial && Target ? Target() : std::nullopt;
    PhysicsWorld* physics = PhysicsWorld::Current();
    if (!view || !physics) return Hide();

    int n = physics->Raycast(*view + Vec3(0, RayLift, 0), Vec3(0, -1, 0), RayLength, hits.data(),
                             MaxHits);
    const RaycastHit* ground = nullptr;
    for (int i = 0; i < n && !ground; ++i) {  // nearest first
        const Collider* c = hits[static_cast<size_t>(i)].HitCollider;
        if (c && !(IsAthletePart && IsAthletePart(*c))) ground = &hits[static_cast<size_t>(i)];
    }
    if (!ground) return Hide();

    float s = SizeAt(ground->Distance);
    // A world position, set anew on each update, so the parent's own motion does not carry the
    // disc along.
    q->SetPositionAndRotation({view->x, ground->Point.y + GroundLift, 0},
                              AngleAxis(90, {1, 0, 0}));  // the quad's face turned up
    q->SetLocalScale({s, 0.8f * s, 1});
    q->SetActive(true);
}

}  // namespace tw
