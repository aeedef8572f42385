#pragma once
#include "engine/physics/Collider.h"

namespace tw {

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() = default;
    CapsuleCollider(float radius, float height, int direction = 1, Vec3 center = Vec3(0.0f))
        : radius(radius), height(height), direction(direction) {
        SetCenter(center);
    }

    /// Scaled by the larger of the two scale components across the axis.
    float Radius() const { return radius; }
    void SetRadius(float r);
    /// Tip to tip, caps included; scaled by the scale component along the axis.
    float Height() const { return height; }
    void SetHeight(float h);
    /// Local axis of the capsule: 0 = x, 1 = y, 2 = z.
    int Direction() const { return direction; }
    void SetDirection(int axis);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vec3 scale) const override;
    float Volume(Vec3 scale) const override;
    float ThinnestHalfExtent(Vec3 scale) const override;

private:
    void Scaled(Vec3 scale, float& r, float& h) const;

    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
};

}  // namespace tw
