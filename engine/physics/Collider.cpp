/*
 * Numbers the colliders and ties their enabled state to membership of the current physics world,
 * which they also leave on destruction. Changes of shape only set a flag here.
 */
#include "engine/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <atomic>

#include "engine/physics/PhysicsWorld.h"

namespace tw {

namespace {
std::atomic<uint32_t> nextId{0};
}

Collider::Collider() : id(++nextId) {}

Collider::~Collider() {
    if (world) world->Remove(this);
}

void Collider::SetCenter(Vec3 c) {
    center = c;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    shapeDirty = true;
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(this);
}

void Collider::OnDisable() {
    if (world) world->Remove(this);
}

bool Collider::IgnoresId(uint32_t other) const {
    // The binary search relies on the list staying sorted.
    return std::binary_search(ignored.begin(), ignored.end(), other);
}

}  // namespace tw
