#pragma once
// Base of the box, sphere and capsule colliders. A collider belongs to the rigid body on its own
// object or its nearest ancestor (all such colliders make one compound body); with no body
// above it, it is static. Shapes follow their object's transform and lossy scale.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/PhysicMaterial.h"
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"

class btCollisionShape;
class btCollisionObject;

namespace tw {

class PhysicsWorld;
class RigidBody;

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    /// Offset of the shape's centre in the object's local frame (scaled with the object).
    Vec3 Center() const { return center; }
    void SetCenter(Vec3 c);

    /// Null means the default material.
    const std::shared_ptr<const PhysicMaterial>& Material() const { return material; }
    void SetMaterial(std::shared_ptr<const PhysicMaterial> m) { material = std::move(m); }
    const PhysicMaterial& EffectiveMaterial() const {
        return material ? *material : PhysicMaterial::Default();
    }

    /// The rigid body this collider is part of, or null while it is static (or not yet placed
    /// by the next physics step).
    RigidBody* AttachedBody() const { return owner; }

    /// Process-unique id (pairs of colliders are keyed by it).
    uint32_t Id() const { return id; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    /// Subclasses call this when their dimensions change.
    void ShapeChanged();

    /// The Bullet shape for the given lossy scale, centred on the collider's local origin.
    virtual std::unique_ptr<btCollisionShape> CreateShape(Vec3 scale) const = 0;
    /// Volume at that scale: compound bodies share their mass by volume.
    virtual float Volume(Vec3 scale) const = 0;
    /// Half of the shape's thinnest dimension: sizes the swept sphere of continuous collision.
    virtual float ThinnestHalfExtent(Vec3 scale) const = 0;

private:
    friend class PhysicsWorld;
    friend class RigidBody;

    bool IgnoresId(uint32_t other) const;

    Vec3 center{0.0f};
    std::shared_ptr<const PhysicMaterial> material;
    uint32_t id;

    // Bookkeeping owned by the physics world.
    PhysicsWorld* world = nullptr;
    size_t slot = 0;
    RigidBody* owner = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> staticObject;  // when no body owns it
    int childIndex = -1;                              // in the owner's compound
    uint64_t stamp = 0;                               // object's TransformStamp when placed
    bool needsResolve = true;                         // owner must be looked up again
    bool shapeDirty = true;                           // dimensions or scale changed
    Vec3 builtScale{1.0f};
    Vec3 relPosition{0.0f};  // pose relative to the owner's object, when owned
    Quat relRotation{1, 0, 0, 0};
    std::vector<uint32_t> ignored;  // ids of colliders this one never touches, sorted
};

}  // namespace tw
