#pragma once
// A directional light (shines along its object's +z) or a point light.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Math.h"

namespace tw {

enum class LightType { Directional, Point };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
public:
    tw::Color Color{1, 1, 1, 1};
    LightType Type = LightType::Directional;
    float Intensity = 1.0f;
    /// Point lights: distance at which the light has faded to nothing.
    float Range = 10.0f;
    /// Only the sun (the main directional light) casts shadows.
    LightShadows Shadows = LightShadows::None;
    /// 0: shadows invisible, 1: shadowed areas get no light from this light.
    float ShadowStrength = 1.0f;

    Light() = default;
    explicit Light(LightType type) : Type(type) {}

    /// Unit vector the light travels along (directional lights).
    Vec3 Direction() const;

    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<Light*>& All();

private:
    int slot = -1;
};

}  // namespace tw
