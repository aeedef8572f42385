/*
 * Builds a Bullet capsule and its measures from a radius, a full height and an axis. Creation,
 * volume and thickness all start from Scaled, so they describe the same solid, and the setters
 * only mark the shape as changed.
 */
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/CapsuleCollider.h"

namespace tw {

namespace {
constexpr float MinDimension = 1e-4f;
}  // namespace

void CapsuleCollider::SetRadius(float r) {
    radius = r;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    height = h;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    direction = Clamp(axis, 0, 2);
    ShapeChanged();
}

// With radius 0.5, height 2, axis y and scale (2, 3, 1), r is 0.5 * 2 = 1 and h is 2 * 3 = 6,
// which leaves a cylinder of 4.
void CapsuleCollider::Scaled(Vec3 scale, float& r, float& h) const {
    Vec3 s = glm::abs(scale);
    int axis = Clamp(direction, 0, 2);
    float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    r = std::max(std::fabs(radius) * across, MinDimension);
    h = std::max(std::fabs(height) * s[axis], 2.0f * r);  // a short capsule is a sphere
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(Vec3 scale) const {
    float r, h;
    Scaled(scale, r, h);
    float cylinder = h - 2.0f * r;  // Bullet's height excludes the caps
    switch (Clamp(direction, 0, 2)) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(r, cylinder);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        default:
            return std::make_unique<btCapsuleShape>(r, cylinder);
    }
}

float CapsuleCollider::Volume(Vec3 scale) const {
    float r, h;
    Scaled(scale, r, h);
    // Cylinder plus two half spheres; when h equals 2r only the sphere remains.
    return Pi * r * r * (h - 2.0f * r) + 4.0f / 3.0f * Pi * r * r * r;
}

float CapsuleCollider::ThinnestHalfExtent(Vec3 scale) const {
    float r, h;
    Scaled(scale, r, h);
    return r;
}

}  // namespace tw
