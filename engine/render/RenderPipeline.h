#pragma once
// One frame of drawing: every live camera of the scene in depth order (sun shadow map,
// instanced opaque batches, sky, sorted transparent objects, image effects), then the
// overlay (the interface) on the finished frame. A multisampled scene is drawn in one pass
// resolved on the chip where the driver can (GL_EXT_multisampled_render_to_texture), else in
// bands of rows through one band-sized target, which keeps the frame's render targets small
// (about 20 bytes a pixel with 4x and the post chain); see MultisamplePath.h.
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/Bounds.h"
#include "engine/render/FrameConstants.h"
#include "engine/render/Quality.h"
#include "engine/render/RenderStats.h"
#include "engine/scene/Event.h"
#include "engine/scene/Math.h"

namespace tw {

class Camera;
class ImageEffect;
class Light;
class Material;
class Mesh;
class Renderer;
class RenderTexture;
class Scene;

class RenderPipeline {
public:
    RenderPipeline();
    ~RenderPipeline();
    RenderPipeline(const RenderPipeline&) = delete;
    RenderPipeline& operator=(const RenderPipeline&) = delete;

    /// Draws the scene into frame. Without a GL device this does nothing.
    void Render(Scene& scene, RenderTexture& frame);
    /// Readies everything the scene's frames will ask of the driver, so that no frame after
    /// this waits for it: PrewarmFirst, then every piece of WarmMore, then one frame at the
    /// pipeline's own level. Every material of the scene (inactive objects' too) is drawn once
    /// into tiny targets of the kinds its frames draw into (the driver finishes its lazy
    /// compiling on the first draw of a state), and whole frames make the frame's render
    /// targets and the interface's shaders. Frames at each of alsoAt are drawn too: some
    /// drivers build code for a target's size (llvmpipe: power-of-two or not), and each
    /// level's multisampling is a kind of target of its own, so a level switched to later
    /// would stall its first frame. The pipeline keeps its own level.
    void Prewarm(Scene& scene, RenderTexture& frame, std::span<const QualityLevel> alsoAt = {});
    /// The same warm-up in pieces, so that the first frame comes sooner: draws one frame at
    /// the pipeline's own level now, which builds only what it shows, and leaves the rest
    /// (every material for each level's kind of target, the frames at alsoAt) to WarmMore.
    /// Until WarmMore is first called, frames warm nothing beyond what they draw.
    void PrewarmFirst(Scene& scene, RenderTexture& frame,
                      std::span<const QualityLevel> alsoAt = {});
    /// One piece of what PrewarmFirst left, drawn into frame (which the next frame draws
    /// over); false when nothing was left. The pipeline keeps its level and last counts.
    bool WarmMore(Scene& scene, RenderTexture& frame);
    /// Whether WarmMore has pieces left.
    bool Warming() const { return !laterKinds.empty() || !laterLevels.empty(); }
    /// Starts building every registered shader without waiting for the driver, which goes
    /// on while the caller builds the world; the warm-up finishes them.
    void StartBuildingShaders();
    /// Counts of the last Render.
    const RenderStats& LastStats() const { return last; }

    /// Runs after the cameras and their effects with the frame bound as the target.
    static inline Event<RenderTexture&> Overlay;

    /// Draws the overlay after the cameras; off for pictures of the world alone.
    bool DrawOverlay = true;

    /// Shadow map size in texels (square).
    int ShadowMapSize = 2048;
    /// Draws at this quality from the next frame on: the 3D view's scale, multisampling, the
    /// effects' settings, the shadow map, and the particles emitted everywhere.
    void SetQuality(const QualityLevel& level);
    const QualityLevel& GetQuality() const { return quality; }
    /// Size the 3D view of a frame of w x h is drawn at.
    static std::pair<int, int> ViewSize(const QualityLevel& level, int w, int h);
    /// Most bytes a pixel of the frame the multisampled scene target may take: above it the
    /// scene is drawn in bands of rows (4x: three bands, 10.7 bytes a pixel instead of 32).
    int MaxMultisampleBytesPerPixel = 12;
    /// Bands a scene with this many samples is drawn in.
    int StripCount(int samples) const;

private:
    struct Item {
        Renderer* renderer;
        const Mesh* mesh;
        const Material* material;
        Mat4 model;
        Bounds bounds;
        uint64_t key;
        float distance;
        int queue;
        bool castShadows;
        bool receiveShadows;
        bool batchable;
        int index;  // in items
    };

    /// Draws camera into target; the camera's screen keeps the frame's size (screenW x
    /// screenH) when target is the smaller 3D view.
    void RenderCamera(Camera& camera, Scene& scene, RenderTexture& target, int screenW,
                      int screenH);
    /// Warms the shaders registered since the last call and the materials of renderers not
    /// seen yet (the live ones, or with everything also the inactive ones).
    void WarmNew(Scene& scene, bool everything, int samples);
    /// Samples of the scene target at this level.
    static int SceneSamples(const QualityLevel& level);
    bool NeedsWarming(const Scene& scene) const;
    void Collect(Scene& scene, Camera& camera);
    bool RenderShadows(Light& sun, Camera& camera, FrameConstants& fc);
    static void SortOpaque(std::vector<const Item*>& list);
    struct SinglePass {
        int triangles = 0, batches = 0;
    };
    /// Draws the list in batches; with count, only counts what drawing it would submit.
    void DrawItems(const std::vector<const Item*>& list, SinglePass* count = nullptr);
    void FillConstants(FrameConstants& fc, Camera& camera, Scene& scene, Light* sun, int width,
                       int height);

    std::vector<Item> items;
    std::vector<const Item*> opaque;
    std::vector<const Item*> transparent;
    std::vector<const Item*> bandOpaque, bandTransparent;
    std::vector<float> instanceData;
    // Kept from frame to frame so that a steady frame allocates nothing.
    std::vector<Camera*> cameras;
    std::vector<const Item*> casters;
    std::vector<std::pair<float, Light*>> points;
    std::vector<ImageEffect*> effects;
    std::shared_ptr<RenderTexture> shadowMap;
    // What the shadow map holds, for drawing frames in between redraws.
    struct ShadowState {
        const Camera* camera = nullptr;
        Quat sun{1, 0, 0, 0};
        Vec3 centre{0.0f};
        float radius = 0;
        int age = 0, casters = 0;
        Mat4 matrix{1.0f};
        Vec4 params{0.0f}, fade{0.0f};
    } shadowState;
    QualityLevel quality;
    std::unique_ptr<Material> shadowMaterial;
    RenderStats last;
    // Materials already drawn once (with their shader's id and version, and the kinds of
    // scene target) and how many registered shaders were warmed.
    struct Warmed {
        uint64_t key = 0;
        uint32_t kinds = 0;  // bit n: drawn into the scene target with n samples
    };
    std::unordered_map<const Material*, Warmed> warmed;
    size_t warmedShaders = 0;
    // Render warms what is new before drawing (off for the first frame of PrewarmFirst).
    bool warmFirst = true;
    // What PrewarmFirst left: every material for these scene samples, then a frame at each
    // of these levels.
    std::vector<int> laterKinds;
    std::vector<QualityLevel> laterLevels;
};

}  // namespace tw
