#pragma once
// Shaders by name. A shader is a description (properties with defaults, passes of GLSL ES 3.00
// code, render state) registered once; the device compiles it when first needed.
//
// Sources are bodies without a #version line: the device puts a prelude in front that
// declares the vertex inputs, the TwFrame block, every property (see ShaderLibrary.h) and the
// lighting, shadow and fog helpers. A pass with an empty vertex source is a full-screen pass
// (blits, the sky): its fragment source reads v_UV and v_Ray.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Math.h"

namespace tw {

enum class PropertyType { Color, Float, Vector, Texture };

struct ShaderProperty {
    std::string Name;
    PropertyType Type = PropertyType::Float;
    /// Default value (a float uses x).
    Vec4 Default{0.0f};
    /// For textures: "white", "black" or "gray".
    std::string DefaultTexture = "white";
    /// Colours and vectors only: sent per instance, so materials that differ only here still
    /// draw in one instanced batch. In the vertex stage it is an input, not a uniform.
    bool PerInstance = false;

    static ShaderProperty Of(std::string name, PropertyType type, Vec4 def = Vec4(0.0f),
                             bool perInstance = false, std::string texture = "white") {
        return {std::move(name), type, def, std::move(texture), perInstance};
    }
};

enum class CullMode { Off, Back, Front };
enum class BlendMode { Off, Alpha, Additive, Premultiplied };
enum class DepthTest { Always, Less, LessEqual };

struct RenderState {
    CullMode Cull = CullMode::Back;
    bool ZWrite = true;
    DepthTest ZTest = DepthTest::LessEqual;
    BlendMode Blend = BlendMode::Off;

    /// Full-screen passes: no culling, no depth.
    static RenderState Fullscreen() { return {CullMode::Off, false, DepthTest::Always}; }
};

struct ShaderPass {
    std::string Name;
    std::string Vertex;  // empty: full-screen pass
    std::string Fragment;
    RenderState State;
};

namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

struct ShaderDesc {
    std::string Name;
    std::vector<ShaderProperty> Properties;
    std::vector<ShaderPass> Passes;
    int Queue = RenderQueue::Geometry;
    bool CastsShadows = true;
};

class Shader {
public:
    /// Adds the shader, or replaces the one of the same name in place (materials keep it).
    static Shader* Register(ShaderDesc desc);
    /// Null when no shader of that name exists.
    static Shader* Find(std::string_view name);
    /// The plain unlit shader ("Unlit/Color") used when a named one is missing or broken.
    static Shader* Fallback();
    /// Every registered shader, in registration order.
    static std::vector<Shader*> All();
    static size_t Count();

    static int PropertyToID(std::string_view name);
    static const std::string& PropertyName(int id);

    const std::string& Name() const { return desc.Name; }
    const ShaderDesc& Desc() const { return desc; }
    int PassCount() const { return static_cast<int>(desc.Passes.size()); }
    int Queue() const { return desc.Queue; }
    bool CastsShadows() const { return desc.CastsShadows; }

    /// Properties in declaration order; every texture T brings a vector T_ST (tiling, offset).
    const std::vector<ShaderProperty>& Properties() const { return properties; }
    const std::vector<int>& PropertyIds() const { return ids; }
    /// Index into Properties(), or -1.
    int PropertyIndex(int id) const;
    bool HasProperty(std::string_view name) const { return PropertyIndex(PropertyToID(name)) >= 0; }
    /// Indices of the per-instance properties, in their attribute order.
    const std::vector<int>& InstancedProperties() const { return instanced; }

    /// Compiles on the current device; false when a pass does not build there.
    bool IsSupported() const;

    uint32_t Id() const { return id; }
    /// Grows when the shader is registered again.
    uint64_t Version() const { return version; }

    static constexpr int MaxInstancedProperties = 4;

private:
    explicit Shader(uint32_t id) : id(id) {}
    void Set(ShaderDesc d);

    ShaderDesc desc;
    std::vector<ShaderProperty> properties;
    std::vector<int> ids;
    std::vector<int> instanced;
    uint32_t id;
    uint64_t version = 0;
};

}  // namespace tw
