/*
 * Holds a box's edge lengths and answers the base class's questions about shape, volume and
 * thickness at a given scale; a new size marks the shape as changed.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace tw {

class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    explicit BoxCollider(Vec3 size, Vec3 center = Vec3(0.0f)) : size(size) { SetCenter(center); }

    /// Edge lengths in the object's local units.
    Vec3 Size() const { return size; }
    void SetSize(Vec3 s);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vec3 scale) const override;
    float Volume(Vec3 scale) const override;
    float ThinnestHalfExtent(Vec3 scale) const override;

private:
    Vec3 size{1.0f};
};

}  // namespace tw
