#pragma once
// One frame of drawing: every live camera of the scene in depth order (sun shadow map,
// instanced opaque batches, sky, sorted transparent objects, image effects), then the
// overlay (the interface) on the finished frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Bounds.h"
#include "engine/render/FrameConstants.h"
#include "engine/render/RenderStats.h"
#include "engine/scene/Event.h"
#include "engine/scene/Math.h"

namespace tw {

class Camera;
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
    /// Counts of the last Render.
    const RenderStats& LastStats() const { return last; }

    /// Runs after the cameras and their effects with the frame bound as the target.
    static inline Event<RenderTexture&> Overlay;

    /// Draws the overlay after the cameras; off for pictures of the world alone.
    bool DrawOverlay = true;

    /// Shadow map size in texels (square).
    int ShadowMapSize = 2048;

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
    };

    void RenderCamera(Camera& camera, Scene& scene, RenderTexture& target);
    void Collect(Scene& scene, Camera& camera);
    bool RenderShadows(Light& sun, Camera& camera, FrameConstants& fc);
    void DrawItems(std::vector<const Item*>& list, bool sortByKey);
    void FillConstants(FrameConstants& fc, Camera& camera, Scene& scene, Light* sun, int width,
                       int height);

    std::vector<Item> items;
    std::vector<const Item*> opaque;
    std::vector<const Item*> transparent;
    std::vector<float> instanceData;
    std::shared_ptr<RenderTexture> shadowMap;
    std::unique_ptr<Material> shadowMaterial;
    RenderStats last;
};

}  // namespace tw
