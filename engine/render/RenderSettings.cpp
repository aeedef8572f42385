/*
 * Puts the process-wide look settings back to the values their in-class initialisers give, so a
 * changed default has to be changed in both places.
 */
#include "engine/render/RenderSettings.h"

#include "engine/render/Light.h"
#include "engine/render/Material.h"

namespace tw {

void RenderSettings::Reset() {
    Ambient = AmbientMode::Trilight;
    AmbientSkyColor = {0.21f, 0.23f, 0.26f, 1};
    AmbientEquatorColor = {0.11f, 0.13f, 0.13f, 1};
    AmbientGroundColor = {0.05f, 0.04f, 0.04f, 1};
    Fog = false;
    FogFunction = FogMode::Linear;
    FogColor = {0.5f, 0.5f, 0.5f, 1};
    FogStartDistance = 0.0f;
    FogEndDistance = 300.0f;
    // Gives up only this share of the material.
    Skybox.reset();
    Sun = Ref<Light>();
    ShadowDistance = 45.0f;
    AntiAliasing = 4;
}

}  // namespace tw
