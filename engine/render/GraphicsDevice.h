#pragma once
// The drawing back end. One device is current at a time: the GLES 3 device while a window or
// offscreen context is open, otherwise the null device, which accepts everything and draws
// nothing, so the game runs headless with the same code.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/FrameConstants.h"
#include "engine/render/MultisamplePath.h"
#include "engine/render/RenderStats.h"
#include "engine/scene/Math.h"

namespace tw {

class Material;
class Mesh;
class RenderTexture;
class Shader;

/// Per-instance data of one instanced draw: floatsPerInstance floats per instance, starting
/// with the object-to-world matrix (16 floats), then the shader's per-instance properties.
struct InstanceData {
    const float* Data = nullptr;
    int Count = 0;
    int FloatsPerInstance = 16;
};

struct ScissorRect {
    bool On = false;
    int X = 0, Y = 0, Width = 0, Height = 0;
};

class GraphicsDevice {
public:
    GraphicsDevice();
    virtual ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    /// The current device; the null device when no GL context exists.
    static GraphicsDevice& Current();
    /// Makes d current (taking ownership); null restores the null device. Returns the device
    /// that was current before (null for the built-in null device). A device installed again
    /// first drops its copies of the resources released while it was set aside.
    static std::unique_ptr<GraphicsDevice> Install(std::unique_ptr<GraphicsDevice> d);
    /// Unique id for a resource's device copy.
    static uint64_t NewResourceId();
    /// The resource with this id is gone. The current device drops its copy at once; a device
    /// set aside (another window's, whose context is not current) drops its own when it is
    /// installed again, since only its own context may delete it.
    static void Release(uint64_t resourceId);

    virtual bool IsNull() const = 0;
    virtual std::string Describe() const = 0;

    /// Compiles the shader's passes; false when one does not build on this device.
    virtual bool Prepare(const Shader& shader) = 0;
    /// Starts building the shader's passes without waiting for the driver, which goes on
    /// while the caller does other work; the first use (or Prepare) finishes them.
    virtual void StartBuilding(const Shader& /*shader*/) {}
    /// The resource with this id is gone: drop its device copy.
    virtual void Forget(uint64_t resourceId) = 0;

    /// Null target: the window's own framebuffer.
    virtual void SetTarget(RenderTexture* target) = 0;
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void SetScissor(const ScissorRect& rect) = 0;
    /// Slope-scaled depth offset for the following draws (shadow casters); 0, 0 turns it off.
    virtual void SetDepthBias(float factor, float units) = 0;
    virtual void Clear(bool color, bool depth, Color c) = 0;
    virtual void SetFrameConstants(const FrameConstants& fc) = 0;
    /// Depth render texture sampled as the sun's shadow map; null: no shadows.
    virtual void SetShadowMap(RenderTexture* depth) = 0;

    /// Instanced draw of one pass of the material's shader.
    virtual void DrawMesh(const Mesh& mesh, const Material& material, int pass,
                          const InstanceData& instances, bool receiveShadows) = 0;
    /// One full-screen triangle with the pass (blits, sky).
    virtual void DrawFullscreen(const Material& material, int pass) = 0;

    /// What the driver offers for multisampling.
    virtual MultisampleCaps Multisampling() const { return {}; }
    /// Draws into the single-sampled colour target with this many samples a pixel (and a
    /// depth buffer of its own), resolved into it as the drawing ends; where the driver lacks
    /// that (Multisampling().ImplicitResolve), the same as SetTarget.
    virtual void SetTargetMultisampled(RenderTexture& target, int /*samples*/) {
        SetTarget(&target);
    }
    /// Multisampled colour of src into the single-sampled dst (same size).
    virtual void Resolve(RenderTexture& src, RenderTexture& dst) = 0;
    /// The bottom rows of the single-sampled src into dst (same width) from row dstY up.
    virtual void Copy(RenderTexture& src, int rows, RenderTexture& dst, int dstY) = 0;
    /// Copies src to the window framebuffer of the given size, scaling if needed.
    virtual void Present(RenderTexture& src, int width, int height) = 0;
    /// RGBA8 pixels of a single-sampled colour target, bottom row first.
    virtual bool ReadPixels(RenderTexture& src, std::vector<uint8_t>& rgba) = 0;

    /// Read-back that does not wait for the drawing: BeginRead queues a copy of what src holds
    /// now and returns at once with a ticket (0 when src cannot be read, as for ReadPixels);
    /// src may be drawn into again right away. FinishRead hands that copy over (as ReadPixels
    /// would have) and waits only if the device has not finished it yet, which a frame later
    /// it usually has. Every ticket is finished exactly once, in any order; an unknown or
    /// finished ticket is false. This base reads at once and keeps the pixels until then.
    virtual uint64_t BeginRead(RenderTexture& src);
    /// FinishRead(ticket) would not wait; true for an unknown ticket (nothing to wait for).
    virtual bool ReadReady(uint64_t) { return true; }
    virtual bool FinishRead(uint64_t ticket, std::vector<uint8_t>& rgba);
    /// Reads begun and not yet finished.
    size_t ReadsOpen() const { return readsOpen; }

    /// Storage of the render targets alive on the device: colour targets (with their depth
    /// and samples), and depth textures (shadow maps) apart.
    virtual size_t ColorTargetBytes() const { return 0; }
    virtual size_t DepthTextureBytes() const { return 0; }
    /// Shader programs linked so far: a frame that links one waited for the shader compiler.
    virtual long ProgramLinks() const { return 0; }

    RenderStats& Stats() { return stats; }
    void ResetStats() { stats = {}; }

protected:
    /// Unique across devices, never 0.
    static uint64_t NewTicket();

    RenderStats stats;
    size_t readsOpen = 0;

private:
    // Ids released while another device was current.
    std::vector<uint64_t> released;
    // Reads done at once, waiting for their FinishRead.
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> readsDone;
};

}  // namespace tw
