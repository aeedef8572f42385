/*
 * Makes materials, the ground texture and tinted primitives. Prim creates a shape, places it and
 * asks Mat for its material; Mat searches the cache and on a miss calls NewMat, which starts from
 * the stylised shader or, without it, from a fallback template. TexMat goes straight to NewMat.
 * The caches are static and take no lock, so calls must not overlap between threads.
 */
#include "game/world/Gfx.h"

#include <glm/gtc/noise.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Primitive.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/Scene.h"

namespace tw {

namespace {
constexpr int GroundSize = 128;

// Smooth gradient noise in about 0..1.
float Noise(float x, float y) {
    return 0.5f + 0.5f * glm::perlin(glm::vec2(x, y));
}
}  // namespace

Shader* Gfx::Stylized() {
    if (!stylized) stylized = Shader::Find("Tumblewick/Stylized");
    return stylized;
}

std::shared_ptr<Material> Gfx::NewMat() {
    if (Shader* s = Stylized()) return Material::Create(s);
    if (!fallbackBase) {
        // The template is the default material a plain shape starts with.
        if (Object* cube = CreatePrimitive(PrimitiveType::Cube)) {
            // Holding the shared pointer keeps this material alive after the cube is destroyed.
            if (auto* r = cube->Get<MeshRenderer>()) fallbackBase = r->SharedMaterial();
            cube->GetScene()->DestroyImmediate(cube);
        }
        if (!fallbackBase) fallbackBase = Material::Default();
    }
    // A copy, so tinting the result leaves the template unchanged for the next caller.
    return std::make_shared<Material>(*fallbackBase);
}

// The result is shared: changing it recolours everything else that uses the same colour and glow.
std::shared_ptr<Material> Gfx::Mat(Color c, float glow) {
    Key key{c.r, c.g, c.b, c.a, glow};
    auto it = cache.find(key);
    if (it != cache.end() && it->second) return it->second;
    // Scenery draws colours at random, so an endless course would keep adding materials:
    // those nothing uses any more are let go whenever the cache has doubled.
    if (cache.size() >= pruneAt) {
        // A use count of 1 means that only the cache still holds the material.
        std::erase_if(cache, [](const auto& e) { return !e.second || e.second.use_count() == 1; });
        // With 1500 survivors the next prune waits for 3000 entries; with 100 it waits for 1024.
        pruneAt = std::max(MinPrune, 2 * cache.size());
    }
    auto m = NewMat();
    m->SetColor(c);
    if (m->HasProperty("_Emission")) m->SetColor("_Emission", c * glow);
    if (m->HasProperty("_Glossiness")) m->SetFloat("_Glossiness", 0.12f);
    // Stored by key, because the prune may have erased the entry the iterator pointed to.
    cache[key] = m;
    return m;
}

std::shared_ptr<Material> Gfx::TexMat(Color c, std::shared_ptr<Texture2D> tex, Vec2 tiling) {
    auto m = NewMat();
    m->SetColor(c);
    m->SetMainTexture(std::move(tex));
    m->SetMainTextureScale(tiling);
    if (m->HasProperty("_Gloss")) m->SetFloat("_Gloss", 0.05f);
    if (m->HasProperty("_Rim")) m->SetFloat("_Rim", 0.1f);
    return m;
}

std::shared_ptr<Texture2D> Gfx::GroundTex() {
    if (groundTex) return groundTex;
    auto tex = Texture2D::Create(GroundSize, GroundSize, true);
    tex->Wrap = TextureWrapMode::Repeat;
    tex->Filter = FilterMode::Bilinear;
    std::vector<uint8_t> px(GroundSize * GroundSize * 4);
    for (int y = 0; y < GroundSize; ++y)
        for (int x = 0; x < GroundSize; ++x) {
            float u = float(x) / GroundSize, v = float(y) / GroundSize;
            float n = 0.6f * Noise(8 * u, 8 * v) + 0.4f * Noise(31 * u + 7, 31 * v + 3);
            float base = 0.86f + 0.14f * Clamp01(n);
            // Each band is a quarter of the width: x = 40 gives u = 0.3125 and 4u = 1.25, so band
            // 1, which is odd and darkened to 0.93.
            float stripe = (static_cast<int>(std::floor(4 * u)) % 2 == 0) ? 1.0f : 0.93f;
            auto b = static_cast<uint8_t>(Clamp01(stripe * base) * 255.0f);
            uint8_t* p = &px[(y * GroundSize + x) * 4];
            p[0] = p[1] = p[2] = b;
            p[3] = 255;
        }
    tex->SetPixels32(px);
    tex->Apply();
    groundTex = tex;
    return groundTex;
}

Object* Gfx::Prim(PrimitiveType type, Object* parent, Vec3 localPos, Vec3 scale, Color color,
                  bool collider, std::optional<Quat> rot, bool shadows, float glow) {
    Object* o = CreatePrimitive(type);
    if (!o) return nullptr;
    if (parent) o->SetParent(parent, false);
    o->SetLocalPosition(localPos);
    o->SetLocalRotation(rot ? *rot : Quat(1, 0, 0, 0));
    o->SetLocalScale(scale);
    if (auto* r = o->Get<MeshRenderer>()) {
        r->SetSharedMaterial(Mat(color, glow));
        // Any glow turns shadow casting off, even when shadows is true.
        if (glow > 0 || !shadows) r->CastShadows = false;
    }
    if (!collider)
        for (Collider* c : o->GetAll<Collider>()) o->GetScene()->DestroyImmediate(c);
    return o;
}

Color Gfx::Hex(std::string_view hex) {
    return ParseHex(hex);
}

}  // namespace tw
