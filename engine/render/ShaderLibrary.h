#pragma once
// The GLSL ES 3.00 prelude in front of every shader and the engine's built-in shaders.
//
// Every stage sees the TwFrame block (matrices, camera, sun, ambient, fog, shadow and point
// light values; see FrameConstants.h) and each non-instanced property as a uniform of its
// name (colour/vector: vec4, float: float, texture T: sampler2D T, vec4 T_ST, vec4
// T_TexelSize).
//
// Mesh vertex stage inputs: a_Position, a_Normal, a_UV, a_Color (white when the mesh has no
// colours), tw_ObjectToWorld (per instance) and each per-instance property by its name.
// Helpers: tw_WorldNormal(n).
//
// Fragment stage: output tw_FragColor; helpers tw_Ambient(n) (three-colour ambient by normal),
// tw_Shadow(worldPos, n) (sun visibility 0..1 with soft filtering, strength and distance fade
// applied), tw_PointLights(worldPos, n) (summed diffuse of the point lights), tw_Fog(rgb,
// worldPos), tw_Luminance(rgb). Full-screen passes also get the inputs v_UV and v_Ray (world
// direction through the pixel; the sky uses it).
#include <string>

namespace tw {

class Shader;

class ShaderLibrary {
public:
    static constexpr const char* FallbackShader = "Unlit/Color";
    static constexpr const char* SpriteShader = "Sprites/Default";
    static constexpr const char* BlitShader = "Hidden/Internal/Blit";
    static constexpr const char* ShadowCasterShader = "Hidden/Internal/ShadowCaster";

    static std::string VertexSource(const Shader& shader, int pass);
    static std::string FragmentSource(const Shader& shader, int pass);
    /// Registers the built-in shaders (done on the first Shader::Find).
    static void RegisterBuiltins();
};

}  // namespace tw
