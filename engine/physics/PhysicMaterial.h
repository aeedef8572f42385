#pragma once
// Surface friction and bounce of a collider, combined pairwise when two colliders touch.
#include <memory>
#include <string>

namespace tw {

/// How two materials' values combine. When the two touching materials ask for different
/// modes, the later one in this list wins (Maximum over Multiply over Minimum over Average).
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

struct PhysicMaterial {
    std::string Name;
    /// Friction while sliding; the solver's Coulomb coefficient.
    float DynamicFriction = 0.6f;
    /// Friction at rest. Bullet has one friction coefficient, so this is kept for the game's
    /// records only; sliding and sticking both use DynamicFriction.
    float StaticFriction = 0.6f;
    /// Restitution, 0 (no bounce) to 1.
    float Bounciness = 0.0f;
    PhysicMaterialCombine FrictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine BounceCombine = PhysicMaterialCombine::Average;

    PhysicMaterial() = default;
    PhysicMaterial(std::string name, float dynamicFriction, float staticFriction, float bounciness,
                   PhysicMaterialCombine frictionCombine, PhysicMaterialCombine bounceCombine)
        : Name(std::move(name)),
          DynamicFriction(dynamicFriction),
          StaticFriction(staticFriction),
          Bounciness(bounciness),
          FrictionCombine(frictionCombine),
          BounceCombine(bounceCombine) {}

    /// The material of colliders that were given none.
    static const PhysicMaterial& Default();

    static float Combine(float a, PhysicMaterialCombine modeA, float b,
                         PhysicMaterialCombine modeB);
    static float CombinedFriction(const PhysicMaterial& a, const PhysicMaterial& b);
    static float CombinedBounce(const PhysicMaterial& a, const PhysicMaterial& b);
};

}  // namespace tw
