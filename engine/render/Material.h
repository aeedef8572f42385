#pragma once
// A shader plus a bag of property values (colour, float, vector, texture by name). Values may
// be set for names the shader does not declare; they are kept and simply not used.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/Math.h"

namespace tw {

class Material {
public:
    /// A null shader means the fallback shader.
    explicit Material(Shader* shader);
    /// A new material with the same shader and values.
    Material(const Material& other);
    Material& operator=(const Material&) = delete;
    static std::shared_ptr<Material> Create(Shader* shader) {
        return std::make_shared<Material>(shader);
    }
    /// The shared material the built-in shapes start with (fallback shader, white).
    static std::shared_ptr<Material> Default();

    std::string Name;

    Shader* GetShader() const { return shader; }
    void SetShader(Shader* s);
    /// True when the shader declares the property.
    bool HasProperty(std::string_view name) const;
    bool HasProperty(int id) const;

    void SetColor(std::string_view name, Color c) { SetVector(name, {c.r, c.g, c.b, c.a}); }
    Color GetColor(std::string_view name) const;
    /// The main colour, "_Color".
    void SetColor(Color c) { SetColor("_Color", c); }
    Color GetColor() const { return GetColor("_Color"); }
    void SetFloat(std::string_view name, float v) { SetVector(name, Vec4(v, 0, 0, 0)); }
    float GetFloat(std::string_view name) const { return GetVector(name).x; }
    void SetVector(std::string_view name, Vec4 v);
    Vec4 GetVector(std::string_view name) const;
    void SetTexture(std::string_view name, std::shared_ptr<Texture> t);
    /// For textures owned by a shared pointer (all of them are, render targets included).
    void SetTexture(std::string_view name, Texture* t);
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    /// Tiling and offset, stored in the vector "<name>_ST".
    void SetTextureScale(std::string_view name, Vec2 scale);
    void SetTextureOffset(std::string_view name, Vec2 offset);
    Vec2 GetTextureScale(std::string_view name) const;
    /// "_MainTex" and its tiling.
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
    void SetMainTextureScale(Vec2 s) { SetTextureScale("_MainTex", s); }

    /// -1 (the default) takes the shader's queue.
    void SetRenderQueue(int queue);
    int RenderQueue() const;
    bool IsTransparent() const { return RenderQueue() >= RenderQueue::AlphaTest + 50; }

    // --- for the renderer ---
    uint64_t Version() const { return version; }
    /// Value of the shader's property at index i (colours, vectors, floats in x).
    Vec4 ValueAt(int index) const;
    /// Texture of the shader's property at index i, or its default texture.
    Texture* TextureAt(int index) const;
    /// Equal keys: same shader and same values apart from per-instance ones (one batch).
    uint64_t BatchKey() const;
    /// Writes the per-instance property values, 4 floats each, in attribute order.
    void WriteInstanceValues(float* out) const;

private:
    struct Entry {
        int id;
        Vec4 value{0.0f};
        std::shared_ptr<Texture> texture;
        bool isTexture = false;
    };
    const Entry* Find(int id) const;
    Entry& Slot(int id);
    void Resolve() const;

    Shader* shader;
    int queue = -1;
    std::vector<Entry> entries;
    uint64_t version = 1;

    // Values resolved against the shader, rebuilt when either changes.
    mutable std::vector<Vec4> resolved;
    mutable std::vector<Texture*> resolvedTextures;
    mutable uint64_t batchKey = 0;
    mutable uint64_t resolvedVersion = 0;
    mutable uint64_t resolvedShaderVersion = 0;
    mutable const Shader* resolvedShader = nullptr;
};

}  // namespace tw
