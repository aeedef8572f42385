/*
 * Keeps one program-wide table of shaders by name, and gives property names small integer ids that
 * all shaders share. Find, All and Count make sure the built-ins are registered before they look,
 * while Register writes straight to the table. Registering flattens a description into parallel
 * lists: properties[i] has the id ids[i], and instanced holds indices into properties. Compiling
 * is left to the current device, which IsSupported asks.
 */
#include "engine/render/Shader.h"

#include <memory>
#include <unordered_map>

#include "engine/render/GraphicsDevice.h"
#include "engine/render/ShaderLibrary.h"

namespace tw {

namespace {

struct Registry {
    std::vector<std::unique_ptr<Shader>> shaders;
    std::unordered_map<std::string, Shader*> byName;
};

struct PropertyNames {
    std::vector<std::string> names;
    std::unordered_map<std::string, int> ids;
};

PropertyNames& Names() {
    // Never deleted, so the names can still be read while other statics are destroyed at exit.
    static auto* n = new PropertyNames();
    return *n;
}

Registry& RawRegistry() {
    static auto* r = new Registry();
    return *r;
}

// Built-ins are registered the first time anyone looks for a shader.
Registry& TheRegistry() {
    static bool init = [] {
        ShaderLibrary::RegisterBuiltins();
        return true;
    }();
    (void)init;
    return RawRegistry();
}

}  // namespace

int Shader::PropertyToID(std::string_view name) {
    PropertyNames& n = Names();
    auto it = n.ids.find(std::string(name));
    if (it != n.ids.end()) return it->second;
    // The id is the name's index in names, so entries must never be removed or reordered.
    int id = static_cast<int>(n.names.size());
    n.names.emplace_back(name);
    n.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::PropertyName(int id) {
    static const std::string none;
    const PropertyNames& n = Names();
    return id >= 0 && id < static_cast<int>(n.names.size()) ? n.names[id] : none;
}

Shader* Shader::Register(ShaderDesc desc) {
    // Built-ins register from inside TheRegistry()'s first call, so use the raw registry.
    Registry& r = RawRegistry();
    auto it = r.byName.find(desc.Name);
    Shader* s;
    if (it != r.byName.end()) {
        s = it->second;
    } else {
        // Ids count from 1: the first shader is made while the list is empty and gets 0 + 1.
        r.shaders.push_back(
            std::unique_ptr<Shader>(new Shader(static_cast<uint32_t>(r.shaders.size() + 1))));
        s = r.shaders.back().get();
        r.byName.emplace(desc.Name, s);
    }
    // An existing shader keeps its address and id here, so pointers to it stay valid and see the
    // new description.
    s->Set(std::move(desc));
    return s;
}

std::vector<Shader*> Shader::All() {
    std::vector<Shader*> all;
    for (const auto& s : TheRegistry().shaders) all.push_back(s.get());
    return all;
}

size_t Shader::Count() {
    return TheRegistry().shaders.size();
}

Shader* Shader::Find(std::string_view name) {
    Registry& r = TheRegistry();
    auto it = r.byName.find(std::string(name));
    return it != r.byName.end() ? it->second : nullptr;
}

Shader* Shader::Fallback() {
    return Find(ShaderLibrary::FallbackShader);
}

void Shader::Set(ShaderDesc d) {
    desc = std::move(d);
    properties.clear();
    ids.clear();
    instanced.clear();
    auto add = [&](ShaderProperty p) {
        int pid = PropertyToID(p.Name);
        // The first declaration of a name wins; later duplicates are dropped.
        for (int existing : ids)
            if (existing == pid) return;
        // Floats, textures and anything past the fourth per-instance property become ordinary
        // properties.
        if (p.PerInstance && (p.Type == PropertyType::Float || p.Type == PropertyType::Texture ||
                              static_cast<int>(instanced.size()) >= MaxInstancedProperties))
            p.PerInstance = false;
        if (p.PerInstance) instanced.push_back(static_cast<int>(properties.size()));
        properties.push_back(std::move(p));
        ids.push_back(pid);
    };
    for (const ShaderProperty& p : desc.Properties) add(p);
    // Runs after all declared properties, so a _ST vector the shader declares itself keeps its own
    // default. With a colour and then a texture T, the indices are 0 and 1, and T_ST gets 2 with
    // tiling 1 and offset 0.
    for (const ShaderProperty& p : desc.Properties)
        if (p.Type == PropertyType::Texture) {
            ShaderProperty st;
            st.Name = p.Name + "_ST";
            st.Type = PropertyType::Vector;
            st.Default = Vec4(1, 1, 0, 0);
            add(st);
        }
    ++version;
}

int Shader::PropertyIndex(int pid) const {
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == pid) return static_cast<int>(i);
    return -1;
}

bool Shader::IsSupported() const {
    return GraphicsDevice::Current().Prepare(*this);
}

}  // namespace tw
