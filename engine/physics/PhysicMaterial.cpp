/*
 * Mixes the friction and bounce of two touching materials into one value each. Both public mixes
 * go through Combine and then bring the result into range.
 */
#include "engine/physics/PhysicMaterial.h"

#include <algorithm>

namespace tw {

const PhysicMaterial& PhysicMaterial::Default() {
    static const PhysicMaterial material;
    return material;
}

float PhysicMaterial::Combine(float a, PhysicMaterialCombine modeA, float b,
                              PhysicMaterialCombine modeB) {
    // The mode with the larger enum value wins, so the order of the materials does not matter.
    switch (std::max(modeA, modeB)) {
        case PhysicMaterialCombine::Minimum:
            return std::min(a, b);
        case PhysicMaterialCombine::Multiply:
            return a * b;
        case PhysicMaterialCombine::Maximum:
            return std::max(a, b);
        case PhysicMaterialCombine::Average:
            break;
    }
    return 0.5f * (a + b);
}

// Friction has a floor of zero but no ceiling, so it may exceed 1.
float PhysicMaterial::CombinedFriction(const PhysicMaterial& a, const PhysicMaterial& b) {
    return std::max(
        0.0f, Combine(a.DynamicFriction, a.FrictionCombine, b.DynamicFriction, b.FrictionCombine));
}

float PhysicMaterial::CombinedBounce(const PhysicMaterial& a, const PhysicMaterial& b) {
    // Averaging 0.8 and 0.6 gives 0.7; results outside 0 to 1 are cut off.
    return std::clamp(Combine(a.Bounciness, a.BounceCombine, b.Bounciness, b.BounceCombine), 0.0f,
                      1.0f);
}

}  // namespace tw
