#pragma once
// Flat tinted materials shared per (colour, glow), the generated ground texture and the
// primitive factory every builder of the world and the athlete goes through.
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Math.h"
#include "engine/scene/Object.h"

namespace tw {

class Gfx {
public:
    /// The shader "Tumblewick/Stylized", or null; looked up again while missing.
    static Shader* Stylized();
    /// A fresh material with the stylised shader, or a copy of the fallback template.
    static std::shared_ptr<Material> NewMat();
    /// The shared material of this exact colour and glow, while anything still uses it.
    static std::shared_ptr<Material> Mat(Color c, float glow = 0.0f);
    /// A new, uncached textured material (ground strips).
    static std::shared_ptr<Material> TexMat(Color c, std::shared_ptr<Texture2D> tex, Vec2 tiling);
    /// The 128 x 128 grey ground texture with four vertical bands, built once.
    static std::shared_ptr<Texture2D> GroundTex();

    /// A primitive under parent at local placement; its collider is removed at once unless kept.
    static Object* Prim(PrimitiveType type, Object* parent, Vec3 localPos, Vec3 scale, Color color,
                        bool collider = false, std::optional<Quat> rot = std::nullopt,
                        bool shadows = true, float glow = 0.0f);

    /// Red, green and blue times k; alpha kept.
    static Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
    /// "#RRGGBB" with alpha 1; (0, 0, 0, 0) when it does not parse.
    static Color Hex(std::string_view hex);

    /// Number of distinct cached materials (diagnostics).
    static size_t CachedCount() { return cache.size(); }

private:
    using Key = std::tuple<float, float, float, float, float>;
    static inline std::map<Key, std::shared_ptr<Material>> cache;
    static constexpr size_t MinPrune = 1024;
    static inline size_t pruneAt = MinPrune;
    static inline std::shared_ptr<Material> fallbackBase;
    static inline std::shared_ptr<Texture2D> groundTex;
    static inline Shader* stylized = nullptr;
};

}  // namespace tw
