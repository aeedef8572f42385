#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <algorithm>

#include "engine/physics/BoxCollider.h"

namespace tw {

namespace {
// Bullet keeps a box's margin inside its extents; a margin near the half extent of a thin box
// rounds it into a pill, so it shrinks with the box.
constexpr float MaxBoxMargin = 0.04f;
constexpr float MinDimension = 1e-4f;
}  // namespace

void BoxCollider::SetSize(Vec3 s) {
    size = s;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(Vec3 scale) const {
    Vec3 half = glm::max(glm::abs(size * scale) * 0.5f, Vec3(MinDimension));
    auto box = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    float smallest = std::min({half.x, half.y, half.z});
    box->setMargin(std::min(MaxBoxMargin, 0.25f * smallest));
    return box;
}

float BoxCollider::Volume(Vec3 scale) const {
    Vec3 s = glm::abs(size * scale);
    return s.x * s.y * s.z;
}

float BoxCollider::ThinnestHalfExtent(Vec3 scale) const {
    Vec3 s = glm::abs(size * scale) * 0.5f;
    return std::max(std::min({s.x, s.y, s.z}), MinDimension);
}

}  // namespace tw
