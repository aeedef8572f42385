#pragma once
// What a contact report tells a component: which colliders touch, where, and how hard.
#include <span>

#include "engine/scene/Math.h"

namespace tw {

class Collider;
class RigidBody;

struct ContactPoint {
    /// World position, midway between the two surfaces.
    Vec3 Point{0.0f};
    /// Unit normal pointing from the other collider toward this one.
    Vec3 Normal{0.0f};
    /// Signed gap between the surfaces; negative while they overlap.
    float Separation = 0.0f;
};

/// One touching pair of colliders, seen from one side. Valid only during the callback.
struct Contact {
    Collider* ThisCollider = nullptr;
    /// Null in an exit report when the other collider no longer exists.
    Collider* OtherCollider = nullptr;
    /// Rigid bodies owning the colliders; null for static colliders.
    RigidBody* ThisBody = nullptr;
    RigidBody* OtherBody = nullptr;
    /// Empty in an exit report.
    std::span<const ContactPoint> Points;
    /// Velocity of this collider relative to the other at the first contact point, as it was
    /// before the step resolved the contact (the approach speed of an impact).
    Vec3 RelativeVelocity{0.0f};
    /// Total impulse the step applied to this side (normal and friction), in N·s.
    Vec3 Impulse{0.0f};
};

}  // namespace tw
