#pragma once
// Per-camera values every shader sees (the TwFrame uniform block, std140 layout).
#include "engine/scene/Math.h"

namespace tw {

struct FrameConstants {
    static constexpr int MaxPointLights = 8;

    Mat4 View{1.0f};  // world -> GL eye space (z flipped)
    Mat4 Proj{1.0f};
    Mat4 ViewProj{1.0f};
    Mat4 InvSkyViewProj{1.0f};  // clip -> world direction, without the camera's translation
    Mat4 ShadowMatrix{1.0f};    // world -> shadow map (uv, depth) in 0..1
    Vec4 CameraPos{0.0f};
    Vec4 SunDir{0, 1, 0, 0};  // toward the sun; w = 1 when a sun lights the scene
    Vec4 SunColor{0.0f};      // colour x intensity
    Vec4 AmbientSky{0.0f};
    Vec4 AmbientEquator{0.0f};
    Vec4 AmbientGround{0.0f};
    Vec4 FogColor{0.0f};
    Vec4 FogParams{0.0f};               // start, end, on (0/1)
    Vec4 ShadowParams{0.0f};            // strength, texel size in uv, on (0/1), normal offset (m)
    Vec4 ShadowFade{0.0f};              // fade start, fade end (distance from the camera)
    Vec4 PointPos[MaxPointLights]{};    // xyz, range
    Vec4 PointColor[MaxPointLights]{};  // colour x intensity
    Vec4 Time{0.0f};                    // game time, real time, delta time
    Vec4 Screen{0.0f};                  // width, height, 1/width, 1/height
    Vec4 Counts{0.0f};                  // point lights
};

}  // namespace tw
