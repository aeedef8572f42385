#pragma once
#include "engine/scene/Math.h"

namespace tw {

class Collider;
class RigidBody;

struct RaycastHit {
    Vec3 Point{0.0f};
    /// Surface normal at the hit, facing the ray's origin side.
    Vec3 Normal{0.0f};
    /// Distance from the ray's origin along its direction.
    float Distance = 0.0f;
    Collider* HitCollider = nullptr;
    /// The rigid body owning the collider; null for a static collider.
    RigidBody* HitBody = nullptr;
};

}  // namespace tw
