#pragma once
// Scene-wide look: ambient light, fog, skybox, the sun and shadow range.
#include <memory>

#include "engine/scene/Math.h"
#include "engine/scene/Ref.h"

namespace tw {

class Light;
class Material;

enum class AmbientMode { Flat, Trilight };
enum class FogMode { Linear };

struct RenderSettings {
    static inline AmbientMode Ambient = AmbientMode::Trilight;
    /// Trilight: light from above, from the sides, from below. Flat uses the sky colour.
    static inline Color AmbientSkyColor{0.21f, 0.23f, 0.26f, 1};
    static inline Color AmbientEquatorColor{0.11f, 0.13f, 0.13f, 1};
    static inline Color AmbientGroundColor{0.05f, 0.04f, 0.04f, 1};

    static inline bool Fog = false;
    static inline FogMode FogFunction = FogMode::Linear;
    static inline Color FogColor{0.5f, 0.5f, 0.5f, 1};
    static inline float FogStartDistance = 0.0f;
    static inline float FogEndDistance = 300.0f;

    /// Drawn behind everything by cameras that clear to the skybox.
    static inline std::shared_ptr<Material> Skybox;
    /// Lights the scene and the sky; when unset, the brightest directional light does.
    static inline Ref<Light> Sun;

    /// Shadows are drawn up to this distance from the camera.
    static inline float ShadowDistance = 45.0f;
    /// Samples per pixel for cameras that allow multisampling (1 turns it off).
    static inline int AntiAliasing = 4;

    /// Back to the defaults above.
    static void Reset();
};

}  // namespace tw
