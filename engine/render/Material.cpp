/*
 * Property values are kept in a small list keyed by property id, and Resolve matches them against
 * the shader's declared properties into arrays by property index, hashing a batch key on the way.
 * A change is signalled by raising version; the renderer's getters call Resolve first, which
 * rebuilds when version, the shader or the shader's own version has moved. New state that affects
 * drawing must therefore raise version too.
 */
#include "engine/render/Material.h"

#include <cstring>

#include "engine/render/Texture2D.h"

namespace tw {

namespace {

Texture* DefaultTexture(const std::string& name) {
    if (name == "black") return Texture2D::Black().get();
    if (name == "gray" || name == "grey") return Texture2D::Gray().get();
    return Texture2D::White().get();
}

}  // namespace

Material::Material(Shader* s) : shader(s ? s : Shader::Fallback()) {}

// The version and the resolved cache start afresh in the copy, so its first use resolves again.
// Textures are shared with the source, not duplicated.
Material::Material(const Material& o)
    : Name(o.Name), shader(o.shader), queue(o.queue), entries(o.entries) {}

std::shared_ptr<Material> Material::Default() {
    static auto* m = new std::shared_ptr<Material>([] {
        auto mat = Create(Shader::Fallback());
        mat->Name = "Default-Material";
        return mat;
    }());
    return *m;
}

void Material::SetShader(Shader* s) {
    shader = s ? s : Shader::Fallback();
    ++version;
}

bool Material::HasProperty(std::string_view name) const {
    return shader && shader->HasProperty(name);
}
bool Material::HasProperty(int id) const {
    return shader && shader->PropertyIndex(id) >= 0;
}

const Material::Entry* Material::Find(int id) const {
    for (const Entry& e : entries)
        if (e.id == id) return &e;
    return nullptr;
}

// Adds a zero vector entry when the id is new. That can move the entries in memory, so a reference
// returned earlier must not be kept across another call.
Material::Entry& Material::Slot(int id) {
    for (Entry& e : entries)
        if (e.id == id) return e;
    entries.push_back(Entry{id, Vec4(0.0f), nullptr, false});
    return entries.back();
}

void Material::SetVector(std::string_view name, Vec4 v) {
    Entry& e = Slot(Shader::PropertyToID(name));
    if (e.value == v && !e.isTexture) return;
    e.value = v;
    e.isTexture = false;
    ++version;
}

// The material's own value comes first, then the shader's default, then zero. An entry holding a
// texture does not count as a value.
Vec4 Material::GetVector(std::string_view name) const {
    int id = Shader::PropertyToID(name);
    if (const Entry* e = Find(id); e && !e->isTexture) return e->value;
    if (shader) {
        int i = shader->PropertyIndex(id);
        if (i >= 0) return shader->Properties()[static_cast<size_t>(i)].Default;
    }
    return Vec4(0.0f);
}

Color Material::GetColor(std::string_view name) const {
    Vec4 v = GetVector(name);
    return {v.x, v.y, v.z, v.w};
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> t) {
    Entry& e = Slot(Shader::PropertyToID(name));
    e.texture = std::move(t);
    e.isTexture = true;
    ++version;
}

// A null texture, or one no shared pointer owns, stores null; Resolve then takes the shader's
// default texture.
void Material::SetTexture(std::string_view name, Texture* t) {
    std::shared_ptr<Texture> owned = t ? t->weak_from_this().lock() : nullptr;
    SetTexture(name, owned);
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    const Entry* e = Find(Shader::PropertyToID(name));
    return e && e->isTexture ? e->texture : nullptr;
}

void Material::SetTextureScale(std::string_view name, Vec2 s) {
    std::string st = std::string(name) + "_ST";
    Vec4 v = GetVector(st);
    // A name neither set nor declared reads as zero; starting from (1, 1, 0, 0) instead means
    // scale (2, 3) stores (2, 3, 0, 0), and a later offset (0.5, 0) makes it (2, 3, 0.5, 0).
    if (!Find(Shader::PropertyToID(st)) && !HasProperty(st)) v = Vec4(1, 1, 0, 0);
    SetVector(st, Vec4(s.x, s.y, v.z, v.w));
}

void Material::SetTextureOffset(std::string_view name, Vec2 o) {
    std::string st = std::string(name) + "_ST";
    Vec4 v = GetVector(st);
    // Zero tiling here would squeeze the whole texture to one point.
    if (!Find(Shader::PropertyToID(st)) && !HasProperty(st)) v = Vec4(1, 1, 0, 0);
    SetVector(st, Vec4(v.x, v.y, o.x, o.y));
}

Vec2 Material::GetTextureScale(std::string_view name) const {
    std::string st = std::string(name) + "_ST";
    if (!Find(Shader::PropertyToID(st)) && !HasProperty(st)) return Vec2(1, 1);
    Vec4 v = GetVector(st);
    return {v.x, v.y};
}

void Material::SetRenderQueue(int q) {
    queue = q;
    ++version;
}

int Material::RenderQueue() const {
    // Any negative queue defers to the shader, not just -1.
    if (queue >= 0) return queue;
    return shader ? shader->Queue() : RenderQueue::Geometry;
}

void Material::Resolve() const {
    // version starts at 1 and resolvedVersion at 0, so the first call always rebuilds.
    if (resolvedVersion == version && resolvedShader == shader &&
        resolvedShaderVersion == shader->Version())
        return;
    const auto& props = shader->Properties();
    const auto& ids = shader->PropertyIds();
    resolved.assign(props.size(), Vec4(0.0f));
    resolvedTextures.assign(props.size(), nullptr);
    // A 64-bit FNV-1a hash of the state, fed as it is read (a material whose texture changes
    // every frame, like the post pass's, resolves every frame: no string is built).
    uint64_t h = 0xcbf29ce484222325ull;
    auto put = [&](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    };
    uint32_t sid = shader->Id();
    put(&sid, sizeof sid);
    for (size_t i = 0; i < props.size(); ++i) {
        const ShaderProperty& p = props[i];
        const Entry* e = Find(ids[i]);
        if (p.Type == PropertyType::Texture) {
            // A texture set on the material stays alive because its entry holds the shared
            // pointer. Replacing it raises version, so the raw pointer is looked up again before
            // its next use.
            Texture* t = e && e->isTexture && e->texture ? e->texture.get()
                                                         : DefaultTexture(p.DefaultTexture);
            resolvedTextures[i] = t;
            uint64_t tid = t->Id();
            put(&tid, sizeof tid);
        } else {
            resolved[i] = e && !e->isTexture ? e->value : p.Default;
            // Per-instance values stay out of the key, so materials that differ only in those
            // share a batch; they travel through WriteInstanceValues.
            if (!p.PerInstance) put(&resolved[i], sizeof(Vec4));
        }
    }
    int q = RenderQueue();
    put(&q, sizeof q);
    // A collision is far less likely than any other fault here.
    batchKey = h;
    resolvedVersion = version;
    resolvedShader = shader;
    resolvedShaderVersion = shader->Version();
}

Vec4 Material::ValueAt(int index) const {
    Resolve();
    return index >= 0 && index < static_cast<int>(resolved.size())
               ? resolved[static_cast<size_t>(index)]
               : Vec4(0.0f);
}

Texture* Material::TextureAt(int index) const {
    Resolve();
    Texture* t = index >= 0 && index < static_cast<int>(resolvedTextures.size())
                     ? resolvedTextures[static_cast<size_t>(index)]
                     : nullptr;
    return t ? t : Texture2D::White().get();
}

uint64_t Material::BatchKey() const {
    Resolve();
    return batchKey;
}

// out needs room for 4 floats per instanced property. Graphics::DrawMeshNow puts them right after
// the 16 of the matrix.
void Material::WriteInstanceValues(float* out) const {
    Resolve();
    for (int index : shader->InstancedProperties()) {
        const Vec4& v = resolved[static_cast<size_t>(index)];
        std::memcpy(out, &v, sizeof v);
        out += 4;
    }
}

}  // namespace tw
