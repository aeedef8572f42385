#pragma once
#include "engine/physics/Collider.h"

namespace tw {

class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    explicit SphereCollider(float radius, Vec3 center = Vec3(0.0f)) : radius(radius) {
        SetCenter(center);
    }

    /// Scaled by the largest component of the object's lossy scale.
    float Radius() const { return radius; }
    void SetRadius(float r);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vec3 scale) const override;
    float Volume(Vec3 scale) const override;
    float ThinnestHalfExtent(Vec3 scale) const override;

private:
    float radius = 0.5f;
};

}  // namespace tw
