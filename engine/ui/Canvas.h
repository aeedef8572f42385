#pragma once
// The root of an interface: a screen-space overlay drawn after the 3D view and its
// post-processing, above canvases of a lower sorting order. Every layout pass walks the
// element tree once (rectangles, group alpha, clipping, layout groups); the quads are sent to
// the device again only when something visible changed, in as few draws as texture and
// clipping changes allow.
//
// Elements are laid out in reference units; CanvasScaler sets how many screen pixels one unit
// is. The tree is laid out headless too (pointer hits need it); only drawing needs a device.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"

namespace tw {

class Graphic;
class Material;
class Mesh;
class RenderTexture;

class Canvas : public Component {
public:
    int SortingOrder = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Enabled canvases, lowest sorting order first (equal orders: creation order).
    static const std::vector<Canvas*>& Sorted();

    /// Screen pixels per reference unit, from the scaler (1 without one).
    float ScaleFactor() const { return scaleFactor; }
    /// The canvas rectangle in reference units (1080 tall with the game's scaler).
    Vec2 ReferenceSize() const { return size; }
    /// Screen size the last pass laid out for.
    Vec2 ScreenSize() const { return screen; }

    /// Lays the tree out now. Cheap when nothing changed; call it freely.
    void UpdateLayout();
    /// Lays out and draws into the bound target of the given size (the frame).
    void Draw(RenderTexture& target);

    /// A graphic that takes pointer hits, in draw order, with what the hit test needs.
    struct HitEntry {
        /// A handle: something may destroy the graphic between the pass and a hit test.
        Ref<Graphic> graphic;
        UIRect clip;
        bool clipped;
        bool blocks;
    };
    const std::vector<HitEntry>& HitCandidates() const { return hits; }

    /// A graphic the last pass put on screen: screen pixels = offset + scale × its local
    /// coordinates, its tint times the group alpha, and the clip it is drawn under.
    struct Entry {
        Graphic* graphic;
        Vec2 scale, offset;
        Color mul;
        UIRect clip;
        bool clipped;
        uint64_t version;
        bool operator==(const Entry&) const = default;
    };
    /// Every active graphic of the last pass, in draw order (the layout check reads it).
    const std::vector<Entry>& Entries() const { return entries; }

    // Statistics for tests and benchmarks.
    int DrawCallsLastDraw() const { return drawCalls; }
    int BatchCount() const { return static_cast<int>(batches.size()); }
    int VertexCount() const { return vertexCount; }
    /// Grows each time the quads are rebuilt.
    uint64_t GeometryBuilds() const { return builds; }
    /// Grows each time a graphic filled its quads again.
    uint64_t Populates() const { return populates; }

private:
    struct Batch {
        std::shared_ptr<Texture2D> texture;
        UIRect clip;
        bool clipped = false;
        std::shared_ptr<Mesh> mesh;
        std::vector<Vec3> positions;
        std::vector<Vec2> uvs;
        std::vector<Color> colors;
        std::vector<uint32_t> indices;
    };
    struct Frame {
        UIRect parentRect;
        Vec2 scale, offset;
        float alpha;
        bool blocks;
        UIRect clip;
        bool clipped;
    };

    void Visit(RectTransform& rt, const Frame& parent);
    void BuildGeometry();

    RectTransform* rt = nullptr;
    float scaleFactor = 1;
    Vec2 size{1920, 1080};
    Vec2 screen{1920, 1080};
    std::vector<Entry> entries, previous;
    std::vector<HitEntry> hits;
    std::vector<Batch> batches;
    bool geometryDirty = true;
    int drawCalls = 0;
    int vertexCount = 0;
    uint64_t builds = 0;
    uint64_t populates = 0;
};

}  // namespace tw
