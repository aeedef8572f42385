/*
 * Lays out trees of interface elements and draws them over the rendered picture. The overlay hook
 * calls Draw on the enabled canvases by SortingOrder. Draw first runs UpdateLayout, where Visit
 * walks the tree and records what to paint and what a pointer can hit. Only when that record
 * differs from the previous one, or the canvas was just enabled, does BuildGeometry refill the
 * batched meshes, which are then drawn in tree order.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/platform/Screen.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/scene/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/RectMask.h"

namespace tw {

namespace {

constexpr const char* UIShaderName = "Hidden/UI/Default";

// Holds the enabled canvases. It is never freed, so it still exists for a canvas that goes away
// during program exit.
std::vector<Canvas*>& Registry() {
    static auto* all = new std::vector<Canvas*>();
    return *all;
}

Shader* UIShader() {
    static Shader* shader = [] {
        ShaderDesc d;
        d.Name = UIShaderName;
        d.Queue = RenderQueue::Overlay;
        d.CastsShadows = false;
        d.Properties = {ShaderProperty::Of("_MainTex", PropertyType::Texture)};
        RenderState st;
        // Without culling, elements mirrored by a negative scale still show. With depth left out,
        // the order of drawing alone decides what lies on top.
        st.Cull = CullMode::Off;
        st.ZWrite = false;
        st.ZTest = DepthTest::Always;
        st.Blend = BlendMode::Alpha;
        d.Passes.push_back({"UI", R"(
out vec2 v_UV;
out vec4 v_Color;
void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = tw_ObjectToWorld * vec4(a_Position.xy, 0.0, 1.0);
}
)",
                            R"(
in vec2 v_UV;
in vec4 v_Color;
void main() { tw_FragColor = texture(_MainTex, v_UV) * v_Color; }
)",
                            st});
        return Shader::Register(d);
    }();
    return shader;
}

// The texture must not be null, as its id is the key. The returned reference survives growth of
// the cache because each material has its own allocation.
Material& MaterialFor(const std::shared_ptr<Texture2D>& tex) {
    static auto* cache = new std::vector<std::pair<uint64_t, std::unique_ptr<Material>>>();
    for (auto& [id, m] : *cache)
        if (id == tex->Id()) return *m;
    auto m = std::make_unique<Material>(UIShader());
    m->SetMainTexture(tex);
    cache->emplace_back(tex->Id(), std::move(m));
    return *cache->back().second;
}

void DrawAll(RenderTexture& target) {
    // A canvas drawn may not change the list, but copy the few pointers to be safe.
    Canvas* list[16];
    const auto& sorted = Canvas::Sorted();
    size_t n = std::min<size_t>(sorted.size(), 16);
    // Sorted returns one shared list that its next call overwrites, hence the copy.
    std::copy_n(sorted.begin(), n, list);
    for (size_t i = 0; i < n; ++i) list[i]->Draw(target);
}

}  // namespace

void Canvas::Awake() {
    static bool hooked = false;
    // The hook draws all canvases, so a second one would draw them twice.
    if (!hooked) {
        RenderPipeline::Overlay.Add(DrawAll);
        hooked = true;
    }
    rt = RectTransform::Of(GetObject());
    rt->canvas = this;
}

void Canvas::OnEnable() {
    Registry().push_back(this);
    geometryDirty = true;
}

void Canvas::OnDisable() {
    std::erase(Registry(), this);
}

void Canvas::OnDestroy() {
    std::erase(Registry(), this);
    // Leaves the link alone if another canvas has taken it over.
    if (rt && !rt->IsDestroying() && rt->canvas == this) rt->canvas = nullptr;
}

// Lower orders come first and are painted underneath. Equal orders stay as they were enabled: 2,
// 1, 1 becomes 1, 1, 2 with the two 1s unswapped. The result is valid until the next call.
const std::vector<Canvas*>& Canvas::Sorted() {
    static auto* out = new std::vector<Canvas*>();
    out->assign(Registry().begin(), Registry().end());
    // Insertion sort: stable, and unlike std::stable_sort it never allocates.
    auto& v = *out;
    for (size_t i = 1; i < v.size(); ++i)
        for (size_t j = i; j > 0 && v[j - 1]->SortingOrder > v[j]->SortingOrder; --j)
            std::swap(v[j - 1], v[j]);
    return v;
}

void Canvas::UpdateLayout() {
    if (!rt) return;
    screen = Screen::Width > 0 && Screen::Height > 0
                 ? Vec2(static_cast<float>(Screen::Width), static_cast<float>(Screen::Height))
                 : Vec2(1920, 1080);
    const CanvasScaler* scaler = Get<CanvasScaler>();
    scaleFactor = scaler ? scaler->FactorFor(screen) : 1.0f;
    // Layout works in canvas units: a screen of 1920x1080 at factor 1.5 is 1280x720 units.
    size = screen / scaleFactor;

    // Keeps the last record for the comparison below and reuses the older one's memory.
    std::swap(entries, previous);
    entries.clear();
    hits.clear();
    // The canvas itself covers the screen with its pivot at the lower-left corner.
    rt->rect = {0, 0, size.x, size.y};
    rt->screenScale = Vec2(scaleFactor);
    rt->screenOffset = Vec2(0.0f);
    rt->pivotInParent = Vec2(0.0f);
    rt->laidOut = true;
    Frame root{rt->rect, Vec2(scaleFactor), Vec2(0.0f), 1.0f, true, {}, false};
    if (rt->group) {
        root.alpha = rt->group->Alpha;
        root.blocks = rt->group->BlocksRaycasts;
    }
    // The canvas element's own graphic and children, with the canvas rectangle as parent.
    if (rt->layout && rt->layout->IsActiveAndEnabled()) rt->layout->Arrange(*rt);
    for (Object* ch : GetObject()->Children())
        if (ch->ActiveSelf() && !ch->IsDestroying())
            if (RectTransform* c = RectOf(ch)) Visit(*c, root);
    // Entries carry the graphic's version, so new vertices are noticed without comparing them.
    if (entries != previous) geometryDirty = true;
}

// Parents are recorded before children, so children paint on top. The order of steps matters: the
// fitter may resize the element before its rectangle is computed, the layout arranges children
// inside the finished rectangle, and the mask comes last so that it clips the children but not the
// element's own graphic.
void Canvas::Visit(RectTransform& e, const Frame& parent) {
    if (e.fitter && e.fitter->IsActiveAndEnabled()) {
        if (e.layout && e.layout->IsActiveAndEnabled())
            e.fitter->Apply(e, parent.parentRect.Size());
    }
    Vec2 pivot;
    e.rect = e.RectIn(parent.parentRect, pivot);
    Vec3 ls = e.GetObject()->LocalScale();
    Frame f;
    f.scale = parent.scale * Vec2(ls.x, ls.y);
    // With parent scale 2, parent offset (100, 50) and pivot (10, 20), the offset is (120, 90). A
    // local point p then lands on screen at offset + scale * p.
    f.offset = parent.offset + parent.scale * pivot;
    f.parentRect = e.rect;
    f.alpha = parent.alpha;
    f.blocks = parent.blocks;
    f.clip = parent.clip;
    f.clipped = parent.clipped;
    e.screenScale = f.scale;
    e.screenOffset = f.offset;
    e.pivotInParent = pivot;
    e.laidOut = true;
    if (e.group && e.group->IsActiveAndEnabled()) {
        // Nested groups multiply: 0.5 inside 0.5 shows at 0.25. One group that does not block is
        // enough to turn blocking off below it.
        f.alpha *= e.group->Alpha;
        f.blocks = f.blocks && e.group->BlocksRaycasts;
    }

    Graphic* g = e.graphic;
    if (g && g->IsActiveAndEnabled()) {
        // Position, element scale and group alpha are missing from this test on purpose:
        // BuildGeometry applies them, so moving or fading an element does not populate it again.
        if (g->dirty || g->builtRect != e.rect || g->builtScale != scaleFactor ||
            g->NeedsRepopulate()) {
            g->verts.clear();
            g->Populate(g->verts, e.rect, scaleFactor);
            // Effects change the vertices in place, so they run only on a freshly filled list;
            // otherwise they would pile up.
            for (MeshEffect* fx : e.effects)
                if (fx->IsActiveAndEnabled()) fx->Modify(g->verts);
            g->builtRect = e.rect;
            g->builtScale = scaleFactor;
            g->dirty = false;
            ++g->version;
            ++populates;
        }
        Color mul = g->tint;
        mul.a *= f.alpha;
        entries.push_back({g, f.scale, f.offset, mul, f.clip, f.clipped, g->version});
        // Recorded whatever the alpha, so a fully transparent graphic is still listed. Hits are in
        // paint order, the topmost last.
        if (g->RaycastTarget) hits.push_back({Ref<Graphic>(g), f.clip, f.clipped, f.blocks});
    }
    if (e.layout && e.layout->IsActiveAndEnabled()) e.layout->Arrange(e);
    if (e.mask && e.mask->IsActiveAndEnabled()) {
        UIRect r = e.ScreenRect();
        // Nested masks narrow the area to their overlap.
        f.clip = f.clipped ? UIRect::Intersect(f.clip, r) : r;
        f.clipped = true;
    }
    for (Object* ch : e.GetObject()->Children())
        if (ch->ActiveSelf() && !ch->IsDestroying())
            if (RectTransform* c = RectOf(ch)) Visit(*c, f);
}

// Merges neighboring entries that share texture and clip into one mesh. Entries are not reordered,
// as that could change what covers what: textures A, A, B, A make three batches.
void Canvas::BuildGeometry() {
    ++builds;
    size_t used = 0;
    vertexCount = 0;
    Batch* cur = nullptr;
    for (const Entry& en : entries) {
        const auto& verts = en.graphic->verts;
        // Invisible entries are dropped before the batch test, so they do not split a batch.
        if (verts.empty() || en.mul.a <= 0) continue;
        if (en.clipped && (en.clip.Width <= 0 || en.clip.Height <= 0)) continue;
        const auto& tex = en.graphic->MainTexture();
        if (!cur || cur->texture != tex || cur->clipped != en.clipped ||
            (en.clipped && !(cur->clip == en.clip))) {
            if (used == batches.size()) batches.emplace_back();
            // Taken after emplace_back, which may move the batches in memory.
            cur = &batches[used++];
            cur->texture = tex;
            cur->clip = en.clip;
            cur->clipped = en.clipped;
            cur->positions.clear();
            cur->uvs.clear();
            cur->colors.clear();
            cur->indices.clear();
        }
        Vec2 offset = en.offset;
        // Only elements at the plain canvas scale snap to whole pixels: (10.4, 7.6) becomes (10,
        // 8). Scaled ones keep their fraction, so animated scaling stays smooth.
        if (en.graphic->SnapToPixels() && en.scale == Vec2(scaleFactor))
            offset = glm::round(offset);
        // Vertices come in fours, one quad each; a remainder of one to three is left out, so 10
        // vertices give 2 quads.
        for (size_t q = 0; q + 3 < verts.size(); q += 4) {
            uint32_t base = static_cast<uint32_t>(cur->positions.size());
            for (size_t k = 0; k < 4; ++k) {
                const UIVertex& v = verts[q + k];
                Vec2 p = offset + en.scale * v.Position;
                cur->positions.emplace_back(p.x, p.y, 0.0f);
                cur->uvs.push_back(v.UV);
                cur->colors.push_back(v.Tint * en.mul);
            }
            // Two triangles share the diagonal: base 4 gives 4, 5, 6 and 4, 6, 7.
            const uint32_t idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
            cur->indices.insert(cur->indices.end(), idx, idx + 6);
        }
    }
    batches.resize(used);
    for (Batch& b : batches) {
        if (!b.mesh) {
            b.mesh = std::make_shared<Mesh>();
            b.mesh->Name = "Canvas";
            b.mesh->Dynamic = true;
        }
        vertexCount += static_cast<int>(b.positions.size());
        // The batch keeps the mesh's previous arrays to fill next time: no allocation once
        // both have grown to the screen's size.
        b.mesh->SwapGeometry(b.positions, b.uvs, b.colors, b.indices);
    }
    geometryDirty = false;
}

void Canvas::Draw(RenderTexture& target) {
    // Runs even without a real device, so rectangles and hits stay current. It also refreshes the
    // graphic pointers that BuildGeometry follows.
    UpdateLayout();
    GraphicsDevice& device = GraphicsDevice::Current();
    drawCalls = 0;
    if (device.IsNull()) return;
    if (geometryDirty) BuildGeometry();
    int w = target.Width(), h = target.Height();
    if (w <= 0 || h <= 0 || screen.x <= 0 || screen.y <= 0) return;
    // Screen pixels to clip space; the target may differ in size from the laid-out screen.
    Mat4 m = glm::translate(Mat4(1.0f), Vec3(-1, -1, 0)) *
             glm::scale(Mat4(1.0f), Vec3(2.0f / screen.x, 2.0f / screen.y, 1));
    // Clips are in screen pixels but scissors in target pixels: a target 960 wide for a screen of
    // 1920 gives 0.5.
    float kx = static_cast<float>(w) / screen.x, ky = static_cast<float>(h) / screen.y;
    InstanceData inst{&m[0][0], 1, 16};
    bool scissorOn = false;
    for (Batch& b : batches) {
        if (b.clipped) {
            ScissorRect s;
            s.On = true;
            // Rounds outwards so that partly covered pixels are kept: 10.5 to 20.2 becomes X 10
            // and Width 11.
            s.X = static_cast<int>(std::floor(b.clip.X * kx));
            s.Y = static_cast<int>(std::floor(b.clip.Y * ky));
            s.Width = static_cast<int>(std::ceil(b.clip.XMax() * kx)) - s.X;
            s.Height = static_cast<int>(std::ceil(b.clip.YMax() * ky)) - s.Y;
            device.SetScissor(s);
            scissorOn = true;
        } else if (scissorOn) {
            device.SetScissor({});
            scissorOn = false;
        }
        device.DrawMesh(*b.mesh, MaterialFor(b.texture), 0, inst, false);
        ++drawCalls;
    }
    // Turns the scissor off so that it does not clip later drawing.
    if (scissorOn) device.SetScissor({});
}

}  // namespace tw
