/*
 * Defines the GLSL for lit surfaces, the sky and the post effects, and registers it with the
 * engine together with property defaults and render states. RegisterGameShaders fills one
 * ShaderDesc per shader, using Prop for the property entries, and hands it to Shader::Register.
 * Property names are the link between the two halves: the GLSL reads the same spelling that the
 * lists declare, so both change together. Registration has to come before any lookup by name, such
 * as the one in PostFx::Awake.
 */
#include "game/fx/GameShaders.h"

#include "engine/render/Shader.h"

namespace tw {

namespace {

// Flat-tinted world surfaces: wrapped, softly banded sun light, three-colour ambient by the
// normal, soft shadows, a gloss highlight, a rim from the sky, emission (glow), fog.
const char* StylizedVertex = R"(
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;
out vec3 v_Emission;
void main() {
    vec4 wp = tw_ObjectToWorld * vec4(a_Position, 1.0);
    v_WorldPos = wp.xyz;
    v_Normal = tw_WorldNormal(a_Normal);
    v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    v_Color = _Color * a_Color;
    v_Emission = _Emission.rgb;
    gl_Position = tw_MatrixVP * wp;
}
)";

// The wrap carries sunlight past the edge of the lit side: at ndl = 0 wrapped is 0.31 and diffuse
// about 0.25, and light reaches zero only at ndl = -0.45. Shadows fade in between ndl -0.2 and
// 0.15. The step on ndl keeps highlights off faces turned from the sun. A glowing pixel of (2, 1,
// 0.5) is divided by its peak to (1, 0.5, 0.25); surfaces without emission skip that division. Fog
// comes last, so it also covers the glow.
const char* StylizedFragment = R"(
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;
in vec3 v_Emission;
void main() {
    vec3 n = normalize(v_Normal);
    vec3 v = normalize(tw_CameraPos.xyz - v_WorldPos);
    vec3 l = tw_SunDir.xyz;
    vec3 albedo = v_Color.rgb * texture(_MainTex, v_UV).rgb;

    float ndl = dot(n, l);
    float wrapped = clamp((ndl + 0.45) / 1.45, 0.0, 1.0);
    float diffuse = mix(wrapped, smoothstep(0.05, 0.95, wrapped), 0.6);
    // Faces turned away from the sun are lit only by the wrap: keep shadows off them so the
    // terminator stays soft.
    float shadow = mix(1.0, tw_Shadow(v_WorldPos, n), smoothstep(-0.2, 0.15, ndl));
    vec3 ambient = tw_Ambient(n);
    vec3 sun = tw_SunColor.rgb * diffuse * shadow;
    vec3 color = albedo * (ambient + sun + tw_PointLights(v_WorldPos, n));

    vec3 h = normalize(l + v);
    float ndh = max(dot(n, h), 0.0);
    float highlight = pow(ndh, mix(8.0, 160.0, clamp(_Glossiness, 0.0, 1.0))) * _Glossiness * 2.5
                      + pow(ndh, 6.0) * _Gloss * 2.0;
    color += tw_SunColor.rgb * highlight * shadow * step(0.0, ndl);

    float rim = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 3.0) * _Rim;
    color += _RimColor.rgb * tw_AmbientSky.rgb * rim;

    // Glow is light of the surface's own colour. Added onto the lit colour it runs past 1 and
    // clamping each channel turns every lamp white: bring it back within range along its hue.
    color += v_Emission;
    float peak = max(color.r, max(color.g, color.b));
    if (peak > 1.0 && max(v_Emission.r, max(v_Emission.g, v_Emission.b)) > 0.0) color /= peak;
    tw_FragColor = vec4(tw_Fog(color, v_WorldPos), v_Color.a);
}
)";

// Background: bottom -> horizon -> top gradient with a sun disc and glow.
const char* SkyFragment = R"(
void main() {
    vec3 d = normalize(v_Ray);
    float y = clamp(d.y, -1.0, 1.0);
    float curve = max(_Curve, 0.01);
    vec3 color = y >= 0.0 ? mix(_Horizon.rgb, _Top.rgb, pow(y, curve))
                          : mix(_Horizon.rgb, _Bottom.rgb, pow(-y, curve));
    vec3 s = normalize(_SunDir.xyz + vec3(0.0, 1e-6, 0.0));
    float c = max(dot(d, s), 0.0);
    float disc = smoothstep(0.3, 0.7, pow(c, max(_SunSize, 1.0)));
    float glow = (pow(c, 6.0) * 0.6 + pow(c, 48.0) * 0.4) * _Glow;
    color += _SunColor.rgb * (disc + glow);
    tw_FragColor = vec4(color, 1.0);
}
)";

// Pass 0: bright parts, 4 x 4 box down to the first bloom level.
const char* PostBright = R"(
vec3 Tap(vec2 o) { return texture(_MainTex, v_UV + o * _MainTex_TexelSize.xy).rgb; }
void main() {
    vec3 c = (Tap(vec2(-1.0, -1.0)) + Tap(vec2(1.0, -1.0)) + Tap(vec2(-1.0, 1.0)) +
              Tap(vec2(1.0, 1.0))) * 0.25;
    float bright = max(c.r, max(c.g, c.b));
    float knee = 0.1;
    float soft = clamp(bright - _Threshold + knee, 0.0, 2.0 * knee);
    soft = soft * soft / (4.0 * knee + 1e-5);
    float weight = max(soft, bright - _Threshold) / max(bright, 1e-4);
    tw_FragColor = vec4(c * weight, 1.0);
}
)";

// Pass 1: blur and halve (tent of five bilinear taps).
const char* PostBlur = R"(
vec3 Tap(vec2 o) { return texture(_MainTex, v_UV + o * _MainTex_TexelSize.xy).rgb; }
void main() {
    vec3 c = Tap(vec2(0.0)) * 0.2 +
             (Tap(vec2(-1.2, -1.2)) + Tap(vec2(1.2, -1.2)) + Tap(vec2(-1.2, 1.2)) +
              Tap(vec2(1.2, 1.2))) * 0.2;
    tw_FragColor = vec4(c, 1.0);
}
)";

// Passes 2 and 3: image + bloom, then exposure, saturation, contrast, tint and vignette. Pass
// 3 (without multisampling) first smooths geometry edges along their direction where the
// brightness steps across them; it is a program of its own so pass 2 pays nothing for it.
const char* PostComposite = R"(
#ifdef TW_SMOOTH
float Luma(vec2 o) { return tw_Luminance(texture(_MainTex, v_UV + o * _MainTex_TexelSize.xy).rgb); }
vec3 Smoothed() {
    vec3 m = texture(_MainTex, v_UV).rgb;
    float lM = tw_Luminance(m);
    float nw = Luma(vec2(-1.0, -1.0)), ne = Luma(vec2(1.0, -1.0));
    float sw = Luma(vec2(-1.0, 1.0)), se = Luma(vec2(1.0, 1.0));
    float lo = min(lM, min(min(nw, ne), min(sw, se)));
    float hi = max(lM, max(max(nw, ne), max(sw, se)));
    if (hi - lo < max(0.0312, hi * 0.125)) return m;
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) *
          _MainTex_TexelSize.xy;
    vec3 a = 0.5 * (texture(_MainTex, v_UV - dir * (1.0 / 6.0)).rgb +
                    texture(_MainTex, v_UV + dir * (1.0 / 6.0)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(_MainTex, v_UV - dir * 0.5).rgb +
                               texture(_MainTex, v_UV + dir * 0.5).rgb);
    float lB = tw_Luminance(b);
    return lB < lo || lB > hi ? a : b;
}
#endif
void main() {
#ifdef TW_SMOOTH
    vec3 c = Smoothed();
#else
    vec3 c = texture(_MainTex, v_UV).rgb;
#endif
    vec3 bloom = texture(_BloomTex, v_UV).rgb * 0.55 + texture(_BloomTex2, v_UV).rgb * 0.75;
    c += bloom * _Bloom;
    c *= _Exposure;
    c = mix(vec3(tw_Luminance(c)), c, _Saturation);
    c = (c - 0.5) * _Contrast + 0.5;
    c *= _Tint.rgb;
    // 0 in the middle, 1 in the corners.
    float edge = smoothstep(0.35, 1.0, length(v_UV - 0.5) * 1.41421);
    c *= 1.0 - _Vignette * edge;
    tw_FragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

// Floats travel in the x component of def. The defaults suit most entries: zero, one value per
// material, and a white texture, which leaves a product unchanged. To pick another texture, a
// caller must also spell out def and perInstance.
ShaderProperty Prop(const char* name, PropertyType type, Vec4 def = Vec4(0.0f),
                    bool perInstance = false, const char* texture = "white") {
    return ShaderProperty::Of(name, type, def, perInstance, texture);
}

}  // namespace

// Looks the shaders up by name first and registers them only if at least one lookup fails.
void RegisterGameShaders() {
    // All three must be found for the early return. If even one is absent, the blocks below run
    // for all of them.
    if (Shader::Find(GameShaders::Stylized) && Shader::Find(GameShaders::SkyGradient) &&
        Shader::Find(GameShaders::Post))
        return;
    {
        ShaderDesc d;
        d.Name = GameShaders::Stylized;
        // Tint and emission are flagged per instance, so objects can differ in them while sharing
        // the rest of the material. With _Glossiness and _Gloss at 0 both highlight terms vanish;
        // only the faint rim of 0.15 is on by default.
        d.Properties = {
            Prop("_Color", PropertyType::Color, Vec4(1), true),
            Prop("_Emission", PropertyType::Color, Vec4(0), true),
            Prop("_MainTex", PropertyType::Texture),
            Prop("_Glossiness", PropertyType::Float, Vec4(0)),
            Prop("_Gloss", PropertyType::Float, Vec4(0)),
            Prop("_Rim", PropertyType::Float, Vec4(0.15f, 0, 0, 0)),
            Prop("_RimColor", PropertyType::Color, Vec4(1)),
        };
        d.Passes.push_back({"Forward", StylizedVertex, StylizedFragment, {}});
        Shader::Register(d);
    }
    {
        ShaderDesc d;
        d.Name = GameShaders::SkyGradient;
        // The sky goes in the background queue and is kept out of the shadow pass, since it is a
        // backdrop and not an object in the scene.
        d.Queue = RenderQueue::Background;
        d.CastsShadows = false;
        // _SunSize is an exponent, so larger values shrink the sun: at 600 the disc is full within
        // about 2 degrees of _SunDir and gone by about 3.6. _Curve below 1 makes the gradient
        // leave the horizon quickly: at 0.55 a height of 0.1 is already 28% of the way to _Top.
        // The shader normalises _SunDir, so its length does not matter.
        d.Properties = {
            Prop("_Top", PropertyType::Color, Vec4(0.37f, 0.71f, 0.94f, 1)),
            Prop("_Horizon", PropertyType::Color, Vec4(0.81f, 0.92f, 0.98f, 1)),
            Prop("_Bottom", PropertyType::Color, Vec4(0.6f, 0.7f, 0.6f, 1)),
            Prop("_SunDir", PropertyType::Vector, Vec4(0.32f, 0.77f, -0.56f, 0)),
            Prop("_SunColor", PropertyType::Color, Vec4(1, 0.95f, 0.84f, 1)),
            Prop("_SunSize", PropertyType::Float, Vec4(600, 0, 0, 0)),
            Prop("_Glow", PropertyType::Float, Vec4(0.45f, 0, 0, 0)),
            Prop("_Curve", PropertyType::Float, Vec4(0.55f, 0, 0, 0)),
        };
        RenderState st;
        // No culling, so the winding of the sky's geometry does not matter. Without depth writes
        // the sky cannot hide anything drawn after it.
        st.Cull = CullMode::Off;
        st.ZWrite = false;
        st.ZTest = DepthTest::LessEqual;
        // The vertex source is empty, yet the fragment reads v_Ray without declaring it, so this
        // pass depends on the engine to provide the ray.
        d.Passes.push_back({"Sky", "", SkyFragment, st});
        Shader::Register(d);
    }
    {
        ShaderDesc d;
        d.Name = GameShaders::Post;
        d.CastsShadows = false;
        // The bloom textures default to black so that an unset one adds nothing to the image;
        // white would brighten every pixel.
        d.Properties = {
            Prop("_MainTex", PropertyType::Texture),
            Prop("_BloomTex", PropertyType::Texture, Vec4(0), false, "black"),
            Prop("_BloomTex2", PropertyType::Texture, Vec4(0), false, "black"),
            Prop("_Threshold", PropertyType::Float, Vec4(0.75f, 0, 0, 0)),
            Prop("_Bloom", PropertyType::Float, Vec4(0.6f, 0, 0, 0)),
            Prop("_Exposure", PropertyType::Float, Vec4(1, 0, 0, 0)),
            Prop("_Saturation", PropertyType::Float, Vec4(1.12f, 0, 0, 0)),
            Prop("_Contrast", PropertyType::Float, Vec4(1.06f, 0, 0, 0)),
            Prop("_Tint", PropertyType::Color, Vec4(1)),
            Prop("_Vignette", PropertyType::Float, Vec4(0.35f, 0, 0, 0)),
        };
        // PostFx picks passes by index, so the order of these calls is fixed: a pass inserted in
        // front would shift the rest. The soft knee spans 0.1 either side of _Threshold. At 0.75,
        // brightness 0.65 and below gives nothing, 0.75 keeps about 3% of the colour and 0.95
        // about 21%.
        d.Passes.push_back({"Bright", "", PostBright, RenderState::Fullscreen()});
        // The five weights of 0.2 add up to 1, so blurring keeps the overall brightness. The
        // halving comes from the smaller target, which lets the same pass serve both steps.
        d.Passes.push_back({"Blur", "", PostBlur, RenderState::Fullscreen()});
        // Exposure scales image and bloom together, before grading. Contrast pivots on 0.5: at
        // 1.06 a value of 0.5 stays put and 0.9 becomes 0.924.
        d.Passes.push_back({"Composite", "", PostComposite, RenderState::Fullscreen()});
        // The define must precede the source and end in a newline to switch on the #ifdef
        // branches. Smoothing starts only where the local brightness range reaches an eighth of
        // the brightest sample, and at least 0.0312: with a peak of 0.8, a step of 0.1.
        d.Passes.push_back({"CompositeSmoothed", "",
                            std::string("#define TW_SMOOTH\n") + PostComposite,
                            RenderState::Fullscreen()});
        Shader::Register(d);
    }
}

}  // namespace tw
