/*
 * Draws through OpenGL ES 3, making GL objects for engine meshes, textures, targets and shader
 * passes when first needed and again when the engine object's version changes. A draw uploads the
 * mesh, lets Use set program, state, textures and uniforms, then streams the instance data.
 * Target, shadow map and frame constants persist between draws, so they are set beforehand. The
 * device remembers what it last bound and skips repeated calls; after other code touches GL state,
 * InvalidateState must run. Reading pixels back without a stall goes through BeginRead, ReadReady
 * and FinishRead, joined by a ticket.
 */
#include "engine/render/GLDevice.h"

#include <GLES2/gl2ext.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/Texture2D.h"

namespace tw {

namespace {

// Kept for the shadow map alone: FinishProgram hands material textures units 0 to 14 and stops
// here.
constexpr int ShadowUnit = 15;
// Stands for a GL name we cannot vouch for. It differs from the names in use, so the next
// comparison fails and the bind is really issued.
constexpr GLuint Unknown = 0xffffffffu;

// Compiles without asking how it went: the answer waits for the driver (in a browser, for the
// GPU process), which can go on building while the caller does other work.
GLuint StartCompile(GLenum type, const std::string& src) {
    GLuint s = glCreateShader(type);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
}

// The compile log of a shader that did not compile, else nothing.
std::string CompileErrors(GLuint s) {
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return {};
    char buf[4096];
    // Ends the text up front, so a driver that writes no log yields an empty string.
    buf[0] = 0;
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    return buf;
}

}  // namespace

GLDevice::GLDevice() {
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // At least 1, so that clamping a target's sample count to this limit cannot itself produce
    // zero.
    maxSamples = std::max(maxSamples, 1);

    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    // Views into strings that GL owns, so nothing is copied; they are used only while the context
    // lives.
    std::vector<std::string_view> extensions;
    for (GLint i = 0; i < count; ++i)
        if (const GLubyte* e = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)))
            extensions.emplace_back(reinterpret_cast<const char*>(e));
    GLint implicitSamples = 0;
    if (std::find(extensions.begin(), extensions.end(), "GL_EXT_multisampled_render_to_texture") !=
        extensions.end()) {
        glGetIntegerv(GL_MAX_SAMPLES_EXT, &implicitSamples);
        framebufferTexture2DMultisample =
            SDL_GL_GetProcAddress("glFramebufferTexture2DMultisampleEXT");
        renderbufferStorageMultisample =
            SDL_GL_GetProcAddress("glRenderbufferStorageMultisampleEXT");
    }
    caps = MultisampleCaps::From(extensions, implicitSamples);
    // Both entry points are needed to build such a target. With either missing,
    // SetTargetMultisampled takes its single-sampled path.
    if (!framebufferTexture2DMultisample || !renderbufferStorageMultisample)
        caps.ImplicitResolve = false;

    glGenBuffers(1, &ubo);
    glBindBuffer(GL_UNIFORM_BUFFER, ubo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameConstants), nullptr, GL_DYNAMIC_DRAW);
    // Binding point 0 is where FinishProgram connects each program's TwFrame block, so
    // SetFrameConstants only has to replace the contents of this one buffer.
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, ubo);

    glGenBuffers(1, &instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // One mebibyte. With a bare matrix of 64 bytes per instance that is 16384 instances before
    // DrawMesh has to start over with new storage.
    instanceCapacity = 1 << 20;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr,
                 GL_STREAM_DRAW);

    // One triangle covering the screen: clip-space position, then uv.
    const float tri[] = {-1, -1, 0, 0, 0, 3, -1, 0, 2, 0, -1, 3, 0, 0, 2};
    // The corners lie at (-1,-1), (3,-1) and (-1,3), with uv running from 0 to 2. The visible
    // square ends at clip 1, where uv is exactly 1, so the screen gets 0..1 without a diagonal
    // seam. Attributes 0 and 2 match the position and uv slots of UploadMesh.
    glGenVertexArrays(1, &fullscreenVao);
    glBindVertexArray(fullscreenVao);
    glGenBuffers(1, &fullscreenVbo);
    glBindBuffer(GL_ARRAY_BUFFER, fullscreenVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);

    // Fully lit 1 x 1 shadow map for frames without shadows.
    glGenTextures(1, &dummyShadow);
    glBindTexture(GL_TEXTURE_2D, dummyShadow);
    // All bits set reads as depth 1.0. Under the LEQUAL comparison below, a reference depth of up
    // to 1 passes, which means lit.
    const GLuint farDepth = 0xffffffffu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, &farDepth);
    // The default minifying filter expects mipmaps; this texture has one level and would be
    // incomplete with it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);

    glFrontFace(GL_CW);  // see Mesh.h
    glEnable(GL_DEPTH_TEST);
    glClearDepthf(1.0f);
    // Gives the remembered state its starting values, so the first draw sets everything it needs.
    InvalidateState();
}

// Needs the GL context to be current still. GL ignores the name 0 in these delete calls, so
// entries that were only partly filled need no special care.
GLDevice::~GLDevice() {
    for (auto& [id, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures) DeleteTarget(t);
    for (auto& [id, p] : programs) {
        glDeleteProgram(p.program);
        // Shaders are still held here only by a program that was started and not finished.
        if (p.vs) glDeleteShader(p.vs);
        if (p.fs) glDeleteShader(p.fs);
    }
    glDeleteBuffers(1, &ubo);
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteVertexArrays(1, &fullscreenVao);
    glDeleteBuffers(1, &fullscreenVbo);
    glDeleteTextures(1, &dummyShadow);
    for (PackRead& p : packs) {
        // A read that was begun but not collected still owns its fence; the buffers outlive single
        // reads and are freed here.
        if (p.fence) glDeleteSync(p.fence);
        glDeleteBuffers(1, &p.buffer);
    }
}

std::string GLDevice::Describe() const {
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_VERSION) + " / " + str(GL_RENDERER);
}

void GLDevice::InvalidateState() {
    boundFbo = Unknown;
    usedProgram = Unknown;
    // -1 means not known: the next ApplyState finds a difference in each field and issues the GL
    // calls.
    cull = zWrite = zTest = blend = -1;
    // Claiming that the bias is on makes SetDepthBias(0, 0) really disable it instead of skipping
    // the call.
    biasOn = true;
    SetDepthBias(0, 0);
    // With the key at 0, the next Use with a non-zero batch key sends the material's values again.
    for (auto& [id, p] : programs) p.lastKey = 0;
}

// Releases whatever is held for an engine object that goes away. The id may belong to a mesh or a
// texture, so both tables are tried; an id found in neither changes nothing.
void GLDevice::Forget(uint64_t id) {
    if (auto it = meshes.find(id); it != meshes.end()) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        meshes.erase(it);
    }
    // The target and shadow map are kept as plain pointers. They are dropped here, or a later
    // Resolve or Use would follow a pointer to a dead object.
    if (id == targetId) {
        target = nullptr;
        targetId = 0;
    }
    if (id == shadowMapId) {
        shadowMap = nullptr;
        shadowMapId = 0;
    }
    if (auto it = textures.find(id); it != textures.end()) {
        GLTex& t = it->second;
        CountTarget(t, false);
        // Deleting a bound framebuffer makes GL fall back to 0, and GL may hand out the same name
        // again. The remembered binding would then wrongly suppress a bind.
        if (boundFbo == t.fbo || (t.msFbo && boundFbo == t.msFbo)) boundFbo = Unknown;
        DeleteTarget(t);
        textures.erase(it);
    }
}

// --- resources ---

GLDevice::GLMesh* GLDevice::UploadMesh(const Mesh& mesh) {
    // Brings the GL copy up to the mesh's version and returns it; an unchanged mesh costs one
    // lookup. Attributes are interleaved as 12 floats, 48 bytes per vertex: position 3, normal 3,
    // uv 2, colour 4.
    GLMesh& m = meshes[mesh.Id()];
    if (m.version == mesh.Version()) return &m;
    if (!m.vao) {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
    }
    const auto& pos = mesh.Positions();
    const auto& nrm = mesh.Normals();
    const auto& uv = mesh.UVs();
    const auto& col = mesh.Colors();
    size_t n = pos.size();
    // Reused between uploads, so that a mesh changing each frame does not allocate each time.
    std::vector<float>& v = vertexScratch;
    v.resize(n * 12);
    for (size_t i = 0; i < n; ++i) {
        float* o = &v[i * 12];
        o[0] = pos[i].x, o[1] = pos[i].y, o[2] = pos[i].z;
        // An array whose length differs from the positions counts as absent: the normal then
        // points up, uv is zero and the colour white. Shaders can thus rely on all four
        // attributes.
        Vec3 nn = nrm.size() == n ? nrm[i] : Vec3(0, 1, 0);
        o[3] = nn.x, o[4] = nn.y, o[5] = nn.z;
        Vec2 t = uv.size() == n ? uv[i] : Vec2(0.0f);
        o[6] = t.x, o[7] = t.y;
        Color c = col.size() == n ? col[i] : Color::White();
        o[8] = c.r, o[9] = c.g, o[10] = c.b, o[11] = c.a;
    }
    GLenum usage = mesh.Dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // A dynamic mesh keeps its buffers and overwrites them while the contents fit (with room
    // to grow), instead of asking the driver for new storage every frame.
    auto fill = [&](GLenum target, size_t& capacity, size_t bytes, const void* data) {
        if (mesh.Dynamic && bytes <= capacity) {
            if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
            return;
        }
        // Room for half as much again: 1000 bytes reserve 1500, so a later 1400 is overwritten in
        // place, while 1600 reserves 2400. Static meshes get the exact size.
        capacity = mesh.Dynamic ? bytes + bytes / 2 : bytes;
        // Exact storage can be filled in the same call. Storage with spare room is made empty
        // first, because the source holds only the bytes in use.
        if (capacity == bytes) {
            glBufferData(target, static_cast<GLsizeiptr>(bytes), data, usage);
        } else {
            glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, usage);
            glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
        }
    };
    // Bound before the buffers, since the vertex array records the attribute pointers and the
    // index buffer made below.
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    fill(GL_ARRAY_BUFFER, m.vboBytes, v.size() * sizeof(float), v.data());
    const GLsizei stride = 12 * sizeof(float);
    const int sizes[4] = {3, 3, 2, 4};
    const int offsets[4] = {0, 3, 6, 8};
    // Locations 0 to 3 belong to the mesh; DrawMesh puts per-instance data at 4 and above.
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsets[a] * sizeof(float)));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    const auto& idx = mesh.Indices();
    // With 65535 vertices the highest valid index is 65534, which fits 16 bits and leaves 65535
    // free, the value GL reserves for primitive restart. Larger meshes take four bytes per index.
    GLenum type = n <= 65535 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    if (type != m.indexType) m.iboBytes = 0;  // the old contents are of the other width
    if (type == GL_UNSIGNED_SHORT) {
        indexScratch.assign(idx.begin(), idx.end());
        fill(GL_ELEMENT_ARRAY_BUFFER, m.iboBytes, indexScratch.size() * 2, indexScratch.data());
    } else {
        fill(GL_ELEMENT_ARRAY_BUFFER, m.iboBytes, idx.size() * 4, idx.data());
    }
    m.indexType = type;
    // Unbound so that a later index buffer bind is not recorded in this mesh's vertex array.
    glBindVertexArray(0);
    m.indexCount = static_cast<int>(idx.size());
    m.version = mesh.Version();
    return &m;
}

// Sets filter and wrap on the texture bound to the active unit, so the caller binds t first. The
// last values are remembered per texture, because GL keeps them with the texture object.
void GLDevice::ApplySampler(GLTex& t, const Texture& tex) {
    // Depth textures keep the comparison filter that PrepareTarget gave them.
    if (t.depthTexture) return;
    int f = static_cast<int>(tex.Filter), w = static_cast<int>(tex.Wrap);
    if (t.filter == f && t.wrap == w) return;
    GLenum mag = tex.Filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLenum min = mag;
    // Only a texture with a mip chain may get a mipmap filter; without the levels it would be
    // incomplete and not sample properly. Bilinear takes the nearest level, the remaining mode
    // blends two levels.
    if (t.mips)
        min = tex.Filter == FilterMode::Point      ? GL_NEAREST_MIPMAP_NEAREST
              : tex.Filter == FilterMode::Bilinear ? GL_LINEAR_MIPMAP_NEAREST
                                                   : GL_LINEAR_MIPMAP_LINEAR;
    GLenum wrap = tex.Wrap == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(mag));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));
    t.filter = f;
    t.wrap = w;
}

// Makes the GL copy current. When the version already matches, nothing is bound, so callers bind
// the returned texture themselves; when data is sent, it goes through the active unit.
GLDevice::GLTex* GLDevice::UploadTexture(Texture& tex) {
    if (tex.IsRenderTexture()) return PrepareTarget(static_cast<RenderTexture&>(tex));
    auto& t2 = static_cast<Texture2D&>(tex);
    GLTex& t = textures[tex.Id()];
    if (t.version == tex.Version()) return &t;
    // The short way is right only if our copy is exactly the state the rectangle was recorded
    // against and has the same size. With mipmaps the smaller levels would need rebuilding too, so
    // those textures go the long way.
    if (t.texture && t2.RegionPending() && t.version == t2.RegionBase() && t.width == tex.Width() &&
        t.height == tex.Height() && !t.mips) {
        // Only a rectangle changed since our copy: send those rows alone.
        int x0, y0, x1, y1;
        t2.Region(x0, y0, x1, y1);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Tells GL that source rows are a full texture wide although only part of each is sent.
        // For a width of 256 and a corner at (10, 20), reading starts at byte (20 * 256 + 10) * 4
        // = 20520.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, tex.Width());
        glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE,
                        t2.Pixels().data() + (static_cast<size_t>(y0) * tex.Width() + x0) * 4);
        // Back to tightly packed rows, or later full uploads would step through memory by this
        // texture's width.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        t.version = tex.Version();
        t2.RegionSent();
        return &t;
    }
    if (!t.texture) glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex.Width(), tex.Height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, t2.Pixels().data());
    t.mips = t2.MipChain();
    if (t.mips) glGenerateMipmap(GL_TEXTURE_2D);
    // The whole image has gone out, so a pending rectangle is covered as well.
    t2.RegionSent();
    t.width = tex.Width();
    t.height = tex.Height();
    t.version = tex.Version();
    // Forces the next ApplySampler to set the parameters: the texture may be new or may have
    // gained or lost its mipmaps.
    t.filter = t.wrap = -1;
    t.complete = true;
    return &t;
}

// Returns the target's GL objects, rebuilding all of them when the version changed. There are
// three shapes: a depth texture to compare against, multisampled renderbuffers, or a colour
// texture with optional depth. The caller's framebuffer binding is put back at the end.
GLDevice::GLTex* GLDevice::PrepareTarget(RenderTexture& rt) {
    GLTex& t = textures[rt.Id()];
    if (t.version == rt.Version() && t.fbo) return &t;
    // Creating binds the new framebuffer; put back whatever was bound unless it was this
    // target's old one (then the new one takes its place).
    GLint previous = 0;
    // Asked of GL itself, because boundFbo may be Unknown at this point.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    bool wasBound = t.fbo && static_cast<GLuint>(previous) == t.fbo;
    // The old size leaves the sum before the entry is blanked below, which also erases its byte
    // count.
    CountTarget(t, false);
    if (t.msFbo && boundFbo == t.msFbo) boundFbo = Unknown;
    DeleteTarget(t);
    t = GLTex{};
    int w = rt.Width(), h = rt.Height();
    t.width = w;
    t.height = h;
    t.samples = std::min(rt.Samples(), maxSamples);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    if (rt.Format() == RenderTextureFormat::Depth) {
        t.depthTexture = true;
        glGenTextures(1, &t.texture);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // Linear filtering on a comparison texture blends the results of neighbouring depth tests,
        // which softens shadow edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.texture, 0);
        GLenum none = GL_NONE;
        // There is no colour attachment, so colour output and colour reads are switched off for
        // this framebuffer.
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    } else if (t.samples > 1) {
        // Multisampled colour lives in a renderbuffer and has no texture, so shaders cannot sample
        // it; Resolve copies it into a single-sampled target first.
        glGenRenderbuffers(1, &t.colorRb);
        glBindRenderbuffer(GL_RENDERBUFFER, t.colorRb);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, t.samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colorRb);
        // DepthBits only decides whether there is a depth buffer. The format is 24-bit depth with
        // stencil for a request of 16 as well as 24.
        if (rt.DepthBits() > 0) {
            glGenRenderbuffers(1, &t.depthRb);
            glBindRenderbuffer(GL_RENDERBUFFER, t.depthRb);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, t.samples, GL_DEPTH24_STENCIL8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      t.depthRb);
        }
    } else {
        glGenTextures(1, &t.texture);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
        if (rt.DepthBits() > 0) {
            glGenRenderbuffers(1, &t.depthRb);
            glBindRenderbuffer(GL_RENDERBUFFER, t.depthRb);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      t.depthRb);
        }
        ApplySampler(t, rt);
    }
    // RGBA8 and 24-bit depth with stencil: four bytes each, per sample.
    auto pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    // For example, 1920 x 1080 with 4 samples and depth takes 2073600 * 4 * 8 = 66355200 bytes,
    // and a 2048 x 2048 depth texture 16777216.
    t.targetBytes = t.depthTexture ? pixels * 4
                                   : pixels * static_cast<size_t>(t.samples) *
                                         (4 + (rt.DepthBits() > 0 ? 4 : 0));
    CountTarget(t, true);
    // Checks the framebuffer bound right now, so it has to come before the old binding is
    // restored.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    t.complete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!t.complete)
        std::fprintf(stderr, "[render] render target %dx%d incomplete (0x%x)\n", w, h, status);
    // Noted for an incomplete target too, so that it is not rebuilt and reported again at each
    // use.
    t.version = rt.Version();
    GLuint restore = wasBound ? t.fbo : static_cast<GLuint>(previous);
    glBindFramebuffer(GL_FRAMEBUFFER, restore);
    boundFbo = restore;
    return &t;
}

// Frees the GL names but leaves the fields as they are. Whoever keeps the entry afterwards must
// blank it, as PrepareTarget does; plain textures pass through here too, with their unused names
// at 0.
void GLDevice::DeleteTarget(GLTex& t) {
    glDeleteTextures(1, &t.texture);
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteRenderbuffers(1, &t.colorRb);
    glDeleteRenderbuffers(1, &t.depthRb);
    if (t.msFbo) glDeleteFramebuffers(1, &t.msFbo);
    if (t.msDepthRb) glDeleteRenderbuffers(1, &t.msDepthRb);
}

void GLDevice::CountTarget(const GLTex& t, bool add) {
    size_t& sum = t.depthTexture ? depthTextureBytes : colorTargetBytes;
    // Subtracts at most what is there, so the unsigned sum cannot wrap around to a huge value.
    sum = add ? sum + t.targetBytes : sum - std::min(sum, t.targetBytes);
}

// --- programs ---

GLDevice::GLProgram& GLDevice::ProgramSlot(const Shader& shader, int pass) {
    // The low 8 bits hold the pass and the rest the shader: shader 5, pass 2 gives 5 * 256 + 2 =
    // 1282. Pass numbers must therefore stay below 256.
    return programs[(static_cast<uint64_t>(shader.Id()) << 8) | static_cast<uint64_t>(pass)];
}

// Throws away the previous build and queues a new one without asking for any result. The entry
// stays pending until FinishProgram collects the outcome.
void GLDevice::StartProgram(GLProgram& p, const Shader& shader, int pass) {
    if (p.program) glDeleteProgram(p.program);
    if (p.program && usedProgram == p.program) usedProgram = Unknown;
    if (p.vs) glDeleteShader(p.vs);
    if (p.fs) glDeleteShader(p.fs);
    p = GLProgram{};
    // Recorded before the outcome is known, so a shader that fails is not tried again until its
    // version changes.
    p.shaderVersion = shader.Version();
    p.vs = StartCompile(GL_VERTEX_SHADER, ShaderLibrary::VertexSource(shader, pass));
    p.fs = StartCompile(GL_FRAGMENT_SHADER, ShaderLibrary::FragmentSource(shader, pass));
    p.program = glCreateProgram();
    glAttachShader(p.program, p.vs);
    glAttachShader(p.program, p.fs);
    glLinkProgram(p.program);
    ++programLinks;
    p.pending = true;
}

// Collects the result of StartProgram, waiting for the driver if need be, then looks up what Use
// needs. On failure the program is 0 and ok stays unset, so draws with it are skipped.
void GLDevice::FinishProgram(GLProgram& p, const Shader& shader, int pass) {
    p.pending = false;
    // One question to the driver for a program that built; the compile logs only for one
    // that did not (a shader that failed to compile fails the link too).
    GLint ok = 0;
    glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
    std::string log;
    if (!ok) {
        log = CompileErrors(p.vs) + CompileErrors(p.fs);
        // Both shaders compiled, so the fault lies between them and only the link log can tell.
        if (log.empty()) {
            char buf[4096];
            buf[0] = 0;
            glGetProgramInfoLog(p.program, sizeof buf, nullptr, buf);
            log = buf;
        }
        glDeleteProgram(p.program);
        if (usedProgram == p.program) usedProgram = Unknown;
        p.program = 0;
    }
    // A linked program no longer needs its shader objects; GL holds them until the program itself
    // goes.
    glDeleteShader(p.vs);
    glDeleteShader(p.fs);
    p.vs = p.fs = 0;
    if (!p.program) {
        std::fprintf(stderr, "[render] shader \"%s\" pass %d does not build:\n%s\n",
                     shader.Name().c_str(), pass, log.c_str());
        return;
    }
    p.ok = true;
    GLuint block = glGetUniformBlockIndex(p.program, "TwFrame");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(p.program, block, 0);
    // glUniform1i writes to the program in use, so it must be current before the sampler units are
    // set. They stay with the program, so this is done once per build.
    glUseProgram(p.program);
    usedProgram = p.program;
    const auto& props = shader.Properties();
    p.locations.assign(props.size(), -1);
    p.texelSizes.assign(props.size(), -1);
    p.units.assign(props.size(), -1);
    int unit = 0;
    for (size_t i = 0; i < props.size(); ++i) {
        // Per-instance properties arrive as vertex attributes from DrawMesh and keep -1 here.
        if (props[i].PerInstance) continue;
        p.locations[i] = glGetUniformLocation(p.program, props[i].Name.c_str());
        if (props[i].Type == PropertyType::Texture) {
            p.texelSizes[i] =
                glGetUniformLocation(p.program, (props[i].Name + "_TexelSize").c_str());
            // Only textures the linked program really reads take a unit. Of three textures with
            // the second one unused, the units are 0, -1 and 1.
            if (p.locations[i] >= 0 && unit < ShadowUnit) {
                p.units[i] = unit;
                glUniform1i(p.locations[i], unit++);
            }
        }
    }
    GLint shadow = glGetUniformLocation(p.program, "tw_ShadowMap");
    if (shadow >= 0) glUniform1i(shadow, ShadowUnit);
    p.receiveShadows = glGetUniformLocation(p.program, "tw_ReceiveShadows");
}

// Returns the finished program of a pass, building it on the spot if nobody started it. The result
// may have failed, so callers check ok.
GLDevice::GLProgram* GLDevice::Program(const Shader& shader, int pass) {
    GLProgram& p = ProgramSlot(shader, pass);
    if (p.shaderVersion != shader.Version()) StartProgram(p, shader, pass);
    if (p.pending) FinishProgram(p, shader, pass);
    return &p;
}

// Starts the stale or missing passes and returns without waiting. Calling it for several shaders
// before the first Prepare or draw lets the driver work on them together.
void GLDevice::StartBuilding(const Shader& shader) {
    bool started = false;
    for (int i = 0; i < shader.PassCount(); ++i) {
        GLProgram& p = ProgramSlot(shader, i);
        if (p.shaderVersion == shader.Version()) continue;
        StartProgram(p, shader, i);
        started = true;
    }
    // Sent to the driver now, so that it builds while the caller goes on.
    if (started) glFlush();
}

bool GLDevice::Prepare(const Shader& shader) {
    bool ok = true;
    // Program stands before the && so that the remaining passes are still built, and their errors
    // printed, after one has failed.
    for (int i = 0; i < shader.PassCount(); ++i) ok = Program(shader, i)->ok && ok;
    return ok && shader.PassCount() > 0;
}

// Compares each setting with what was last sent and calls GL only for a difference. Code that
// changes one of these settings elsewhere must update the remembered value, as Clear does for
// depth writes.
void GLDevice::ApplyState(const RenderState& s) {
    int c = static_cast<int>(s.Cull);
    if (c != cull) {
        if (s.Cull == CullMode::Off) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(s.Cull == CullMode::Back ? GL_BACK : GL_FRONT);
        }
        cull = c;
    }
    int zw = s.ZWrite ? 1 : 0;
    if (zw != zWrite) {
        glDepthMask(s.ZWrite ? GL_TRUE : GL_FALSE);
        zWrite = zw;
    }
    int zt = static_cast<int>(s.ZTest);
    if (zt != zTest) {
        // Always is a comparison function, not a disabled depth test: with the test off, GL would
        // write no depth either.
        glDepthFunc(s.ZTest == DepthTest::Always ? GL_ALWAYS
                    : s.ZTest == DepthTest::Less ? GL_LESS
                                                 : GL_LEQUAL);
        zTest = zt;
    }
    int b = static_cast<int>(s.Blend);
    if (b != blend) {
        switch (s.Blend) {
            case BlendMode::Off:
                glDisable(GL_BLEND);
                break;
            case BlendMode::Alpha:
                glEnable(GL_BLEND);
                // Alpha has its own factors so that coverage adds up in the target: 0.5 drawn over
                // 0.5 gives 0.5 + 0.5 * 0.5 = 0.75, where the colour factors would give 0.5.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Additive:
                glEnable(GL_BLEND);
                // Adds light to the colour and leaves the target's alpha as it was.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                break;
            case BlendMode::Premultiplied:
                glEnable(GL_BLEND);
                // The source colour already contains its alpha, so it is not multiplied a second
                // time.
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
        }
        blend = b;
    }
}

// Sets all a draw needs except the vertex data. False means there is nothing to draw with: no
// shader, a pass out of range or a program that did not build.
bool GLDevice::Use(const Material& material, int pass, bool receiveShadows) {
    const Shader* shader = material.GetShader();
    if (!shader || pass < 0 || pass >= shader->PassCount()) return false;
    GLProgram* p = Program(*shader, pass);
    if (!p->ok) return false;
    if (usedProgram != p->program) {
        glUseProgram(p->program);
        usedProgram = p->program;
    }
    ApplyState(shader->Desc().Passes[static_cast<size_t>(pass)].State);
    const auto& props = shader->Properties();
    // Uniform values stay with their program, so they are sent only when its last material had
    // another key. Textures are bound on each call, because the units are shared by all programs.
    uint64_t key = material.BatchKey();
    bool upload = key != p->lastKey;
    for (size_t i = 0; i < props.size(); ++i) {
        const ShaderProperty& prop = props[i];
        if (prop.Type == PropertyType::Texture) {
            if (p->units[i] < 0) continue;
            Texture* tex = material.TextureAt(static_cast<int>(i));
            // Uploading binds on the active unit: select this texture's unit first.
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(p->units[i]));
            GLTex* g = UploadTexture(*tex);
            glBindTexture(GL_TEXTURE_2D, g ? g->texture : 0);
            // Checked apart from the version, so a changed filter or wrap mode takes effect
            // without a new upload.
            if (g) ApplySampler(*g, *tex);
            if (p->texelSizes[i] >= 0) {
                float w = static_cast<float>(tex->Width()), h = static_cast<float>(tex->Height());
                // A 256 x 128 texture gives (1/256, 1/128, 256, 128), so shaders can step by a
                // texel or scale to texels.
                glUniform4f(p->texelSizes[i], 1.0f / w, 1.0f / h, w, h);
            }
        } else if (upload && p->locations[i] >= 0) {
            Vec4 v = material.ValueAt(static_cast<int>(i));
            if (prop.Type == PropertyType::Float)
                glUniform1f(p->locations[i], v.x);
            else
                glUniform4f(p->locations[i], v.x, v.y, v.z, v.w);
        }
    }
    p->lastKey = key;
    // The unit is selected first because PrepareTarget may create and bind a texture. Without a
    // usable shadow map the 1 x 1 one is bound, so the shader's comparison sampler finds a depth
    // texture that reads as lit.
    glActiveTexture(GL_TEXTURE0 + ShadowUnit);
    GLuint shadowTex = dummyShadow;
    if (shadowMap) {
        GLTex* g = PrepareTarget(*shadowMap);
        if (g->depthTexture) shadowTex = g->texture;
    }
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    // Sent at each use, since the same material can be drawn with and without shadows under one
    // key.
    if (p->receiveShadows >= 0) glUniform1f(p->receiveShadows, receiveShadows ? 1.0f : 0.0f);
    return true;
}

// --- frame ---

void GLDevice::Bind(GLuint fbo) {
    if (boundFbo == fbo) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    boundFbo = fbo;
}

// Null selects framebuffer 0. The target is remembered so that copies and reads can return to it,
// and its id lets Forget recognise it.
void GLDevice::SetTarget(RenderTexture* rt) {
    target = rt;
    targetId = rt ? rt->Id() : 0;
    if (!rt) {
        Bind(0);
        return;
    }
    GLTex* t = PrepareTarget(*rt);
    Bind(t->fbo);
}

void GLDevice::SetViewport(int x, int y, int w, int h) {
    glViewport(x, y, w, h);
}

void GLDevice::SetScissor(const ScissorRect& r) {
    if (r.On) {
        glEnable(GL_SCISSOR_TEST);
        // GL rejects negative sizes and would keep the previous rectangle; zero draws nothing, as
        // an empty clip should.
        glScissor(r.X, r.Y, std::max(r.Width, 0), std::max(r.Height, 0));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// Two zeros turn the offset off. Values are sent again at each call while it is on, because only
// the on/off state is remembered.
void GLDevice::SetDepthBias(float factor, float units) {
    bool on = factor != 0 || units != 0;
    if (on) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(factor, units);
    } else if (biasOn) {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    biasOn = on;
}

void GLDevice::Clear(bool color, bool depth, Color c) {
    GLbitfield bits = 0;
    if (color) {
        glClearColor(c.r, c.g, c.b, c.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        // glClear obeys the depth mask, so after a pass without depth writes the depth would stay.
        // The remembered value follows, or the next ApplyState could skip a needed call.
        glDepthMask(GL_TRUE);
        zWrite = 1;
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    if (bits) glClear(bits);
}

// Copies the struct byte for byte, so its layout must match the shaders' block. Later draws in all
// programs see the new values.
void GLDevice::SetFrameConstants(const FrameConstants& fc) {
    glBindBuffer(GL_UNIFORM_BUFFER, ubo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof fc, &fc);
}

// Only remembers the map; Use binds it for each draw. Null brings back the fully lit one.
void GLDevice::SetShadowMap(RenderTexture* depth) {
    shadowMap = depth;
    shadowMapId = depth ? depth->Id() : 0;
}

// Draws inst.Count copies in one call. Each instance starts with 16 floats of matrix, followed by
// groups of four floats, one for each instanced property.
void GLDevice::DrawMesh(const Mesh& mesh, const Material& material, int pass,
                        const InstanceData& inst, bool receiveShadows) {
    if (inst.Count <= 0 || !inst.Data || mesh.Indices().empty()) return;
    GLMesh* m = UploadMesh(mesh);
    if (!m->indexCount || !Use(material, pass, receiveShadows)) return;

    size_t stride = static_cast<size_t>(inst.FloatsPerInstance) * sizeof(float);
    size_t bytes = stride * static_cast<size_t>(inst.Count);
    // Comes after UploadMesh, which may leave the mesh's own vertex buffer on this binding point.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // Rounded up to a multiple of 16, so 100 becomes 112. Successive draws append behind each
    // other instead of overwriting data the GPU may still read.
    instanceOffset = (instanceOffset + 15) & ~size_t(15);
    if (instanceOffset + bytes > instanceCapacity) {
        // Orphan the buffer: the driver keeps the old storage for draws still in flight.
        instanceCapacity = std::max(instanceCapacity, bytes * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr,
                     GL_STREAM_DRAW);
        instanceOffset = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(instanceOffset),
                    static_cast<GLsizeiptr>(bytes), inst.Data);

    glBindVertexArray(m->vao);
    // An instance of 24 floats has (24 - 16) / 4 = 2 extra groups, at locations 8 and 9 behind the
    // matrix columns at 4 to 7.
    int extra = (inst.FloatsPerInstance - 16) / 4;
    for (int a = 0; a < 4 + Shader::MaxInstancedProperties; ++a) {
        GLuint loc = static_cast<GLuint>(4 + a);
        bool used = a < 4 || a - 4 < extra;
        if (!used) {
            // The vertex array remembers an earlier draw of this mesh with more properties; a
            // location left enabled would keep reading from its old offset.
            glDisableVertexAttribArray(loc);
            continue;
        }
        glEnableVertexAttribArray(loc);
        // Set anew for each draw, because the data starts at a different offset each time.
        glVertexAttribPointer(
            loc, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
            reinterpret_cast<void*>(instanceOffset + 16 * static_cast<size_t>(a)));
        // Advances once per instance instead of once per vertex.
        glVertexAttribDivisor(loc, 1);
    }
    instanceOffset += bytes;
    glDrawElementsInstanced(GL_TRIANGLES, m->indexCount, m->indexType, nullptr, inst.Count);
    glBindVertexArray(0);
    ++stats.DrawCalls;
    stats.Triangles += m->indexCount / 3 * inst.Count;
}

// Covers the current viewport with one triangle. There are no instance attributes, so the
// material's pass must not depend on them.
void GLDevice::DrawFullscreen(const Material& material, int pass) {
    if (!Use(material, pass, false)) return;
    glBindVertexArray(fullscreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats.DrawCalls;
    ++stats.Triangles;
}

// Draws with several samples straight into a single-sampled texture, which the chip resolves by
// itself, so no Resolve call is needed. A second framebuffer shares the target's texture. Where
// this cannot be done, the target is used single-sampled.
void GLDevice::SetTargetMultisampled(RenderTexture& rt, int samples) {
    GLTex* t = PrepareTarget(rt);
    samples = std::min(samples, caps.MaxImplicitSamples);
    if (!caps.ImplicitResolve || samples < 2 || t->depthTexture || !t->texture ||
        t->msSamples < 0) {
        SetTarget(&rt);
        return;
    }
    if (t->msSamples != samples) {
        // The old total is taken off before the byte count changes and the new one added after, so
        // the sum stays in step.
        CountTarget(*t, false);
        if (t->msFbo) {
            if (boundFbo == t->msFbo) boundFbo = Unknown;
            glDeleteFramebuffers(1, &t->msFbo);
            glDeleteRenderbuffers(1, &t->msDepthRb);
            // Takes out the previous depth buffer, for which the lines below add the replacement.
            t->targetBytes -= static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4;
        }
        auto attach = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC>(
            framebufferTexture2DMultisample);
        auto storage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC>(
            renderbufferStorageMultisample);
        glGenFramebuffers(1, &t->msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t->msFbo);
        boundFbo = t->msFbo;
        attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->texture, 0, samples);
        glGenRenderbuffers(1, &t->msDepthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, t->msDepthRb);
        storage(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, t->width, t->height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  t->msDepthRb);
        // The samples stay in the chip's tile memory; what memory holds is the depth buffer
        // at most, counted as single-sampled.
        t->targetBytes += static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4;
        CountTarget(*t, true);
        t->msSamples = samples;
        if (GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
            status != GL_FRAMEBUFFER_COMPLETE) {
            std::fprintf(stderr,
                         "[render] %dx%d target with %d samples resolved on the chip is "
                         "incomplete (0x%x): drawn single-sampled instead\n",
                         t->width, t->height, samples, status);
            // Marks the failure, so later calls go straight to the single-sampled path until
            // PrepareTarget builds the target anew.
            t->msSamples = -1;
            SetTarget(&rt);
            return;
        }
    }
    target = &rt;
    targetId = rt.Id();
    Bind(t->msFbo);
}

// Copies the colour of src into dst, averaging the samples of a multisampled source. GL requires
// both sizes to be equal in that case.
void GLDevice::Resolve(RenderTexture& src, RenderTexture& dst) {
    GLTex* s = PrepareTarget(src);
    GLTex* d = PrepareTarget(dst);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    // A blit is cut to the scissor rectangle, so it is switched off for the copy and put back
    // afterwards.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d->fbo);
    glBlitFramebuffer(0, 0, s->width, s->height, 0, 0, d->width, d->height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    // Reading and drawing now use different framebuffers, which one remembered name cannot
    // describe.
    boundFbo = Unknown;
    if (scissor) glEnable(GL_SCISSOR_TEST);
    if (target) SetTarget(target);
}

// Copies the lowest rows of src to dst from row dstY up, without scaling; the narrower width
// counts. With 100 source rows, a dst of 150 and dstY 80, a request for 120 copies 70.
void GLDevice::Copy(RenderTexture& src, int rows, RenderTexture& dst, int dstY) {
    GLTex* s = PrepareTarget(src);
    GLTex* d = PrepareTarget(dst);
    int w = std::min(s->width, d->width);
    rows = std::clamp(rows, 0, std::min(s->height, d->height - dstY));
    if (rows <= 0 || dstY < 0) return;
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d->fbo);
    glBlitFramebuffer(0, 0, w, rows, 0, dstY, w, dstY + rows, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    boundFbo = Unknown;
    if (scissor) glEnable(GL_SCISSOR_TEST);
    if (target) SetTarget(target);
}

// Puts the finished image on the window's framebuffer, filtered only if the sizes differ.
// Afterwards the scissor is off and no target is set, so SetTarget must come before further
// drawing into a texture.
void GLDevice::Present(RenderTexture& src, int width, int height) {
    GLTex* s = PrepareTarget(src);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    bool same = s->width == width && s->height == height;
    glBlitFramebuffer(0, 0, s->width, s->height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    boundFbo = Unknown;
    target = nullptr;
    targetId = 0;
}

// Gives null for what glReadPixels cannot deliver as RGBA here: depth targets, multisampled ones
// and incomplete ones.
GLDevice::GLTex* GLDevice::ReadableTarget(RenderTexture& rt) {
    if (rt.Format() != RenderTextureFormat::Default) return nullptr;
    GLTex* s = PrepareTarget(rt);
    return s->samples > 1 || !s->complete ? nullptr : s;
}

// Reads the whole image at once, lowest row first, and waits until the GPU has finished drawing
// it. On an unreadable target rgba is left untouched.
bool GLDevice::ReadPixels(RenderTexture& src, std::vector<uint8_t>& rgba) {
    GLTex* s = ReadableTarget(src);
    if (!s) return false;
    Bind(s->fbo);
    // Clears errors left by earlier calls, so the check at the end speaks for this read.
    while (glGetError() != GL_NO_ERROR) {
    }
    rgba.resize(static_cast<size_t>(s->width) * s->height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, s->width, s->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (target) SetTarget(target);
    return glGetError() == GL_NO_ERROR;
}

uint64_t GLDevice::BeginRead(RenderTexture& src) {
#ifdef __EMSCRIPTEN__
    // WebGL maps no buffer for reading (the emulated glMapBufferRange only writes), and its
    // getBufferSubData waits as ReadPixels does: the plain read it is.
    return GraphicsDevice::BeginRead(src);
#else
    // A slot with ticket 0 is free. If all are taken, the base class handles the read instead of
    // waiting for one.
    auto free =
        std::find_if(packs.begin(), packs.end(), [](const PackRead& p) { return !p.ticket; });
    if (free == packs.end()) return GraphicsDevice::BeginRead(src);
    GLTex* s = ReadableTarget(src);
    if (!s) return 0;
    PackRead& p = *free;
    p.bytes = static_cast<size_t>(s->width) * s->height * 4;
    if (!p.buffer) glGenBuffers(1, &p.buffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, p.buffer);
    // Storage is kept between reads and replaced only when the image size changes.
    if (p.capacity != p.bytes) {
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(p.bytes), nullptr,
                     GL_STREAM_READ);
        p.capacity = p.bytes;
    }
    Bind(s->fbo);
    while (glGetError() != GL_NO_ERROR) {
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Into the bound pack buffer: the call only queues the copy.
    glReadPixels(0, 0, s->width, s->height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // While a pack buffer is bound, glReadPixels takes its pointer as an offset into it, which
    // would break a plain ReadPixels.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    if (target) SetTarget(target);
    if (glGetError() != GL_NO_ERROR) return 0;
    // Placed after the copy in the command stream, so it signals only once the pixels are in the
    // buffer.
    p.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Sent now, the drawing and the copy run while the caller goes on with its frame.
    glFlush();
    // Setting the ticket is what occupies the slot; the failure exit above leaves it free, with
    // its buffer ready for reuse.
    p.ticket = NewTicket();
    ++readsOpen;
    return p.ticket;
#endif
}

// Asks without waiting, so it can be called each frame. A ticket held by no slot came from the
// base class and is answered there; 0 is excluded because it marks free slots.
bool GLDevice::ReadReady(uint64_t ticket) {
    for (PackRead& p : packs)
        if (ticket && p.ticket == ticket) {
            if (!p.fence) return true;
            // A timeout of zero only polls. BeginRead has already flushed the fence to the GPU, so
            // it can signal without another flush.
            const GLenum state = glClientWaitSync(p.fence, 0, 0);
            return state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED;
        }
    return GraphicsDevice::ReadReady(ticket);
}

bool GLDevice::FinishRead(uint64_t ticket, std::vector<uint8_t>& rgba) {
#ifdef __EMSCRIPTEN__
    // Every read was a plain one (BeginRead); the browser's GL has no mapping to link against.
    return GraphicsDevice::FinishRead(ticket, rgba);
#else
    auto it = std::find_if(packs.begin(), packs.end(),
                           [&](const PackRead& p) { return ticket && p.ticket == ticket; });
    if (it == packs.end()) return GraphicsDevice::FinishRead(ticket, rgba);
    PackRead& p = *it;
    // The slot is given back before the outcome is known, so a failed mapping does not block it. A
    // ticket can therefore be collected only once.
    p.ticket = 0;
    --readsOpen;
    if (p.fence) glDeleteSync(p.fence);
    p.fence = nullptr;
    // Mapping waits for the copy if it is still running.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, p.buffer);
    const void* data = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(p.bytes),
                                        GL_MAP_READ_BIT);
    bool ok = data != nullptr;
    if (ok) {
        rgba.resize(p.bytes);
        // Copied out while mapped, since the pointer is no longer valid after the unmap.
        std::memcpy(rgba.data(), data, p.bytes);
        // False when the storage was lost meanwhile (the contents are undefined then).
        ok = glUnmapBuffer(GL_PIXEL_PACK_BUFFER) == GL_TRUE;
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return ok;
#endif
}

}  // namespace tw
