/*
 * Builds the complete GLSL text for a shader pass and registers the built-in shaders. Each source
 * is put together in a fixed order: the version line, the defines, the frame block, declarations
 * made from the shader's properties, helper functions, and last the pass's own code. GLSL needs
 * names declared before use, so that order matters. An empty vertex source selects the shared
 * full-screen vertex stage, and the fragment stage then declares the matching inputs.
 */
#include "engine/render/ShaderLibrary.h"

#include "engine/render/FrameConstants.h"
#include "engine/render/Shader.h"

namespace tw {

namespace {

// Both stages start with this text. The buffer behind TwFrame must keep the same member order.
// With only mat4 and vec4 members std140 adds no padding: five matrices of 64 bytes put
// tw_CameraPos at byte 320, and ten vectors of 16 put tw_PointPos at 480.
const char* Common = R"(#version 300 es
precision highp float;
precision highp int;
precision highp sampler2D;
layout(std140) uniform TwFrame {
    mat4 tw_MatrixV;
    mat4 tw_MatrixP;
    mat4 tw_MatrixVP;
    mat4 tw_MatrixInvSkyVP;
    mat4 tw_ShadowMatrix;
    vec4 tw_CameraPos;
    vec4 tw_SunDir;
    vec4 tw_SunColor;
    vec4 tw_AmbientSky;
    vec4 tw_AmbientEquator;
    vec4 tw_AmbientGround;
    vec4 tw_FogColor;
    vec4 tw_FogParams;
    vec4 tw_ShadowParams;
    vec4 tw_ShadowFade;
    vec4 tw_PointPos[TW_MAX_POINT_LIGHTS];
    vec4 tw_PointColor[TW_MAX_POINT_LIGHTS];
    vec4 tw_Time;
    vec4 tw_Screen;
    vec4 tw_Counts;
};
)";

// A mat4 input takes four locations, here 4 to 7, so the next free one is 8.
const char* MeshVertexInputs = R"(layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
layout(location = 4) in mat4 tw_ObjectToWorld;
)";

// Dividing by the squared column lengths and then multiplying by the matrix leaves one division by
// the scale. With scale (2, 1, 1) the normal (1, 1, 0) becomes (0.25, 1, 0), then (0.5, 1, 0),
// before it is normalised. The max calls keep a zero scale or a zero normal from dividing by zero.
const char* MeshVertexHelpers = R"(
// Inverse-transpose of a rotation-and-scale matrix without forming the inverse.
vec3 tw_WorldNormal(vec3 n) {
    vec3 s = vec3(dot(tw_ObjectToWorld[0].xyz, tw_ObjectToWorld[0].xyz),
                  dot(tw_ObjectToWorld[1].xyz, tw_ObjectToWorld[1].xyz),
                  dot(tw_ObjectToWorld[2].xyz, tw_ObjectToWorld[2].xyz));
    vec3 w = mat3(tw_ObjectToWorld) * (n / max(s, vec3(1e-12)));
    return w * inversesqrt(max(dot(w, w), 1e-24));
}
)";

// Positions are already clip coordinates. Setting z equal to w puts the quad on the far plane, so
// with a LessEqual depth test it shows only where nothing nearer was drawn. v_Ray is that
// far-plane point taken back through tw_MatrixInvSkyVP.
const char* FullscreenVertex = R"(layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
out vec2 v_UV;
out vec3 v_Ray;
void main() {
    v_UV = a_UV;
    vec4 r = tw_MatrixInvSkyVP * vec4(a_Position.xy, 1.0, 1.0);
    v_Ray = r.xyz / r.w;
    gl_Position = vec4(a_Position.xy, 1.0, 1.0);
}
)";

// In tw_Shadow 1 means lit, also for points outside the map or past the fade. The normal offset
// grows from one to two times tw_ShadowParams.w as the light turns grazing, and taps lie 0.6 and
// 1.8 steps either side of the centre. Point lights fall off as (1 - d²/r²)², 0.5625 at half the
// radius, and wrap round the surface until ndl reaches -0.3. Fog with x 0 and y 300 keeps three
// quarters of the colour at distance 75. The shadow sampler states highp because GLSL ES gives
// that type no default precision.
const char* FragmentHelpers = R"(uniform highp sampler2DShadow tw_ShadowMap;
uniform float tw_ReceiveShadows;
out vec4 tw_FragColor;

float tw_Luminance(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

vec3 tw_Ambient(vec3 n) {
    float y = clamp(n.y, -1.0, 1.0);
    return y >= 0.0 ? mix(tw_AmbientEquator.rgb, tw_AmbientSky.rgb, y)
                    : mix(tw_AmbientEquator.rgb, tw_AmbientGround.rgb, -y);
}

float tw_Shadow(vec3 worldPos, vec3 n) {
    if (tw_ShadowParams.z < 0.5 || tw_ReceiveShadows < 0.5) return 1.0;
    float dist = length(worldPos - tw_CameraPos.xyz);
    float fade = clamp((dist - tw_ShadowFade.x) / max(tw_ShadowFade.y - tw_ShadowFade.x, 1e-3),
                       0.0, 1.0);
    if (fade >= 1.0) return 1.0;
    // Normal offset keeps lit faces from shadowing themselves; more of it at grazing light.
    float ndl = clamp(dot(n, tw_SunDir.xyz), 0.0, 1.0);
    vec3 p = worldPos + n * tw_ShadowParams.w * (2.0 - ndl);
    vec4 s = tw_ShadowMatrix * vec4(p, 1.0);
    vec3 c = s.xyz / s.w;
    if (c.x <= 0.0 || c.y <= 0.0 || c.x >= 1.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    float t = tw_ShadowParams.y;
    // 4 x 4 taps of the hardware's 2 x 2 comparison filter: a wide, smooth penumbra.
    float sum = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            sum += texture(tw_ShadowMap, vec3(c.xy + (vec2(i, j) - 1.5) * t * 1.2, c.z));
    float lit = mix(1.0, sum / 16.0, tw_ShadowParams.x);
    return mix(lit, 1.0, fade);
}

vec3 tw_PointLights(vec3 worldPos, vec3 n) {
    vec3 sum = vec3(0.0);
    int count = int(tw_Counts.x + 0.5);
    for (int i = 0; i < TW_MAX_POINT_LIGHTS; ++i) {
        if (i >= count) break;
        vec3 d = tw_PointPos[i].xyz - worldPos;
        float r = max(tw_PointPos[i].w, 1e-3);
        float d2 = dot(d, d);
        float att = clamp(1.0 - d2 / (r * r), 0.0, 1.0);
        att *= att;
        float ndl = dot(n, d * inversesqrt(max(d2, 1e-8)));
        sum += tw_PointColor[i].rgb * att * clamp((ndl + 0.3) / 1.3, 0.0, 1.0);
    }
    return sum;
}

vec3 tw_Fog(vec3 c, vec3 worldPos) {
    if (tw_FogParams.z < 0.5) return c;
    float d = length(worldPos - tw_CameraPos.xyz);
    float f = clamp((tw_FogParams.y - d) / max(tw_FogParams.y - tw_FogParams.x, 1e-4), 0.0, 1.0);
    return mix(tw_FogColor.rgb, c, f);
}
)";

// Walks the derived property list, not the description, so the added _ST vectors are declared too.
// Both stages use this text, which keeps their uniform declarations identical.
std::string Uniforms(const Shader& s) {
    std::string out;
    const auto& props = s.Properties();
    for (size_t i = 0; i < props.size(); ++i) {
        const ShaderProperty& p = props[i];
        // Per-instance values are vertex inputs; shaders pass them on as varyings.
        if (p.PerInstance) continue;
        switch (p.Type) {
            case PropertyType::Float:
                out += "uniform float " + p.Name + ";\n";
                break;
            case PropertyType::Color:
            case PropertyType::Vector:
                out += "uniform vec4 " + p.Name + ";\n";
                break;
            case PropertyType::Texture:
                // The extra _TexelSize vector has no entry in the property list.
                out +=
                    "uniform sampler2D " + p.Name + ";\nuniform vec4 " + p.Name + "_TexelSize;\n";
                break;
        }
    }
    return out;
}

// Takes the array size from the C++ constant, so the GLSL arrays and FrameConstants cannot
// disagree on it.
std::string Defines() {
    return "#define TW_MAX_POINT_LIGHTS " + std::to_string(FrameConstants::MaxPointLights) + "\n";
}

std::string WithVersionFirst(const std::string& body) {
    // "#version" must be the first line; the defines go right after it.
    std::string common = Common;
    // Relies on Common opening with the version line, with no line break before it: the break is
    // found at 15 and the first 16 characters stay in front.
    size_t eol = common.find('\n');
    return common.substr(0, eol + 1) + Defines() + common.substr(eol + 1) + body;
}

}  // namespace

std::string ShaderLibrary::VertexSource(const Shader& s, int pass) {
    // A pass index out of range, negative ones included, throws here.
    const ShaderPass& p = s.Desc().Passes.at(static_cast<size_t>(pass));
    if (p.Vertex.empty()) return WithVersionFirst(FullscreenVertex);
    std::string src = MeshVertexInputs;
    const auto& props = s.Properties();
    // Follows the matrix at 4 to 7. At most four per-instance properties use 8 to 11, inside the
    // 16 inputs that GLSL ES 3.00 guarantees. The order is that of InstancedProperties, which the
    // instance data must follow.
    int location = 8;
    for (int index : s.InstancedProperties())
        src += "layout(location = " + std::to_string(location++) + ") in vec4 " +
               props[static_cast<size_t>(index)].Name + ";\n";
    src += Uniforms(s);
    src += MeshVertexHelpers;
    // Restarts the numbering, so line numbers in compile errors refer to the pass's own source.
    src += "#line 1\n";
    src += p.Vertex;
    return WithVersionFirst(src);
}

std::string ShaderLibrary::FragmentSource(const Shader& s, int pass) {
    const ShaderPass& p = s.Desc().Passes.at(static_cast<size_t>(pass));
    std::string src = Uniforms(s);
    src += FragmentHelpers;
    // Must match the outputs of FullscreenVertex in name and type. Mesh passes declare their own
    // varyings.
    if (p.Vertex.empty()) src += "in vec2 v_UV;\nin vec3 v_Ray;\n";
    src += "#line 1\n";
    src += p.Fragment;
    return WithVersionFirst(src);
}

namespace {

// Leaves the default texture at "white", the neutral factor in the product that UnlitFragment
// computes.
ShaderProperty Prop(const char* name, PropertyType type, Vec4 def = Vec4(0.0f),
                    bool perInstance = false) {
    return ShaderProperty::Of(name, type, def, perInstance);
}

// Unlit colour and sprites: texture times colour times vertex colour, fogged.
constexpr const char* UnlitVertex = R"(
out vec2 v_UV;
out vec4 v_Color;
out vec3 v_WorldPos;
void main() {
    vec4 wp = tw_ObjectToWorld * vec4(a_Position, 1.0);
    v_WorldPos = wp.xyz;
    v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    v_Color = _Color * a_Color;
    gl_Position = tw_MatrixVP * wp;
}
)";

constexpr const char* UnlitFragment = R"(
in vec2 v_UV;
in vec4 v_Color;
in vec3 v_WorldPos;
void main() {
    vec4 c = texture(_MainTex, v_UV) * v_Color;
    tw_FragColor = vec4(tw_Fog(c.rgb, v_WorldPos), c.a);
}
)";

}  // namespace

// Called from the registry's one-time setup in Shader.cpp, so nothing here may call Shader::Find
// or Fallback, which would enter that setup again.
void ShaderLibrary::RegisterBuiltins() {
    {
        ShaderDesc d;
        d.Name = FallbackShader;
        // Per instance, so _Color reaches UnlitVertex as the input at location 8, and materials
        // that differ only in colour can share a batch.
        d.Properties = {Prop("_Color", PropertyType::Color, Vec4(1), true),
                        Prop("_MainTex", PropertyType::Texture)};
        d.Passes.push_back({"Unlit", UnlitVertex, UnlitFragment, {}});
        Shader::Register(d);
    }
    {
        ShaderDesc d;
        d.Name = SpriteShader;
        d.Queue = RenderQueue::Transparent;
        d.CastsShadows = false;
        // Here _Color is a uniform. The same vertex source serves both shaders, since it reads the
        // name either way and passes the colour on in v_Color.
        d.Properties = {Prop("_Color", PropertyType::Color, Vec4(1)),
                        Prop("_MainTex", PropertyType::Texture)};
        RenderState st;
        st.Cull = CullMode::Off;
        // A sprite leaves no depth behind, so it cannot hide what is drawn after it; overlapping
        // sprites depend on draw order.
        st.ZWrite = false;
        st.Blend = BlendMode::Alpha;
        d.Passes.push_back({"Sprite", UnlitVertex, UnlitFragment, st});
        Shader::Register(d);
    }
    {
        ShaderDesc d;
        d.Name = BlitShader;
        d.CastsShadows = false;
        d.Properties = {Prop("_MainTex", PropertyType::Texture)};
        // The empty vertex source makes this a full-screen pass. Its state turns the depth test
        // off, so the copy covers the target whatever depth it holds.
        d.Passes.push_back({"Copy", "", R"(
void main() { tw_FragColor = texture(_MainTex, v_UV); }
)",
                            RenderState::Fullscreen()});
        Shader::Register(d);
    }
    {
        ShaderDesc d;
        d.Name = ShadowCasterShader;
        RenderState st;
        st.Cull = CullMode::Off;  // thin slabs and open shapes cast from either side
        // Only position matters, so there are no properties and no varyings. The viewpoint is
        // whatever tw_MatrixVP holds during the pass, and the constant colour is there because
        // GLSL ES needs a fragment stage.
        d.Passes.push_back({"Depth", R"(
void main() { gl_Position = tw_MatrixVP * (tw_ObjectToWorld * vec4(a_Position, 1.0)); }
)",
                            R"(
void main() { tw_FragColor = vec4(1.0); }
)",
                            st});
        Shader::Register(d);
    }
}

}  // namespace tw
