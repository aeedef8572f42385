/*
 * Turns a radius and the object's scale into a Bullet sphere, its volume and its thinnest
 * half-extent, all through ScaledRadius so the three agree.
 */
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/SphereCollider.h"

namespace tw {

namespace {
constexpr float MinDimension = 1e-4f;

float ScaledRadius(float radius, Vec3 scale) {
    Vec3 s = glm::abs(scale);
    // Signs are dropped and the floor keeps the size above zero: radius 0.5 at scale (1, -3, 2)
    // gives 1.5.
    return std::max(std::fabs(radius) * std::max({s.x, s.y, s.z}), MinDimension);
}
}  // namespace

void SphereCollider::SetRadius(float r) {
    radius = r;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(Vec3 scale) const {
    return std::make_unique<btSphereShape>(ScaledRadius(radius, scale));
}

float SphereCollider::Volume(Vec3 scale) const {
    float r = ScaledRadius(radius, scale);
    return 4.0f / 3.0f * Pi * r * r * r;
}

float SphereCollider::ThinnestHalfExtent(Vec3 scale) const {
    return ScaledRadius(radius, scale);
}

}  // namespace tw
