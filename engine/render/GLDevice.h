#pragma once
// The GLES 3.0 device. Needs a current context for its whole life; resources are uploaded on
// first use and refreshed when their version changes.
#include <GLES3/gl3.h>

#include <array>
#include <unordered_map>
#include <vector>

#include "engine/render/GraphicsDevice.h"
#include "engine/render/Shader.h"

namespace tw {

class Texture;

class GLDevice : public GraphicsDevice {
public:
    GLDevice();
    ~GLDevice() override;

    bool IsNull() const override { return false; }
    std::string Describe() const override;
    bool Prepare(const Shader& shader) override;
    void StartBuilding(const Shader& shader) override;
    void Forget(uint64_t resourceId) override;

    void SetTarget(RenderTexture* target) override;
    void SetViewport(int x, int y, int width, int height) override;
    void SetScissor(const ScissorRect& rect) override;
    void SetDepthBias(float factor, float units) override;
    void Clear(bool color, bool depth, Color c) override;
    void SetFrameConstants(const FrameConstants& fc) override;
    void SetShadowMap(RenderTexture* depth) override;
    void DrawMesh(const Mesh& mesh, const Material& material, int pass,
                  const InstanceData& instances, bool receiveShadows) override;
    void DrawFullscreen(const Material& material, int pass) override;
    MultisampleCaps Multisampling() const override { return caps; }
    void SetTargetMultisampled(RenderTexture& target, int samples) override;
    void Resolve(RenderTexture& src, RenderTexture& dst) override;
    void Copy(RenderTexture& src, int rows, RenderTexture& dst, int dstY) override;
    void Present(RenderTexture& src, int width, int height) override;
    bool ReadPixels(RenderTexture& src, std::vector<uint8_t>& rgba) override;
    /// Into a ring of pixel pack buffers; when all are taken the read is done at once.
    uint64_t BeginRead(RenderTexture& src) override;
    bool ReadReady(uint64_t ticket) override;
    bool FinishRead(uint64_t ticket, std::vector<uint8_t>& rgba) override;

    /// Pack buffers in the ring: a picture begun each frame is finished two frames later.
    static constexpr int PackBuffers = 3;

    size_t ColorTargetBytes() const override { return colorTargetBytes; }
    size_t DepthTextureBytes() const override { return depthTextureBytes; }

    long ProgramLinks() const override { return programLinks; }
    /// Largest multisample count the device offers.
    int MaxSamples() const { return maxSamples; }
    /// Forget the cached GL state (after someone else touched the context).
    void InvalidateState();

private:
    struct GLMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLenum indexType = GL_UNSIGNED_SHORT;
        int indexCount = 0;
        uint64_t version = 0;
        size_t vboBytes = 0, iboBytes = 0;  // storage the buffers have
    };
    struct GLTex {
        GLuint texture = 0, fbo = 0, colorRb = 0, depthRb = 0;
        uint64_t version = 0;
        int width = 0, height = 0, samples = 1;
        bool mips = false, depthTexture = false, complete = false;
        size_t targetBytes = 0;  // render targets: their storage
        // Drawing into the texture multisampled, resolved on the chip: its own framebuffer
        // and multisampled depth (samples 0: not made, -1: the driver refused).
        GLuint msFbo = 0, msDepthRb = 0;
        int msSamples = 0;
        int filter = -1, wrap = -1;
    };
    struct GLProgram {
        GLuint program = 0;
        bool ok = false;
        uint64_t shaderVersion = 0;
        std::vector<GLint> locations;   // per shader property (-1: unused)
        std::vector<GLint> texelSizes;  // per shader property (textures)
        std::vector<int> units;         // per shader property (textures), else -1
        GLint receiveShadows = -1;
        uint64_t lastKey = 0;
        // Compiled and linked, not yet asked how it went (StartBuilding): its shaders are
        // kept for their logs until then.
        bool pending = false;
        GLuint vs = 0, fs = 0;
    };

    struct PackRead {
        uint64_t ticket = 0;  // 0: free
        GLuint buffer = 0;
        GLsync fence = nullptr;
        size_t bytes = 0, capacity = 0;
    };

    GLTex* ReadableTarget(RenderTexture& rt);
    GLMesh* UploadMesh(const Mesh& mesh);
    GLTex* UploadTexture(Texture& t);
    GLTex* PrepareTarget(RenderTexture& rt);
    void ApplySampler(GLTex& t, const Texture& tex);
    GLProgram* Program(const Shader& shader, int pass);
    GLProgram& ProgramSlot(const Shader& shader, int pass);
    void StartProgram(GLProgram& p, const Shader& shader, int pass);
    void FinishProgram(GLProgram& p, const Shader& shader, int pass);
    bool Use(const Material& material, int pass, bool receiveShadows);
    void ApplyState(const RenderState& s);
    void Bind(GLuint fbo);
    void DeleteTarget(GLTex& t);

    std::unordered_map<uint64_t, GLMesh> meshes;
    std::unordered_map<uint64_t, GLTex> textures;
    std::unordered_map<uint64_t, GLProgram> programs;
    // Upload scratch, kept for its room.
    std::vector<float> vertexScratch;
    std::vector<uint16_t> indexScratch;

    std::array<PackRead, PackBuffers> packs{};
    GLuint ubo = 0;
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0;
    size_t instanceOffset = 0;
    GLuint fullscreenVao = 0, fullscreenVbo = 0;
    GLuint dummyShadow = 0;
    // Remembered with their ids: Forget() drops them when the texture dies.
    RenderTexture* shadowMap = nullptr;
    RenderTexture* target = nullptr;
    uint64_t shadowMapId = 0, targetId = 0;
    int maxSamples = 1;
    long programLinks = 0;
    MultisampleCaps caps;
    void* framebufferTexture2DMultisample = nullptr;  // the extension's entry points
    void* renderbufferStorageMultisample = nullptr;
    size_t colorTargetBytes = 0, depthTextureBytes = 0;
    void CountTarget(const GLTex& t, bool add);

    // Cached state (-1: unknown).
    GLuint boundFbo = 0xffffffffu;
    GLuint usedProgram = 0xffffffffu;
    int cull = -1, zWrite = -1, zTest = -1, blend = -1;
    bool biasOn = false;
};

}  // namespace tw
