#include "engine/render/RenderPipeline.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/particles/ParticleSystem.h"
#include "engine/platform/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Graphics.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

namespace tw {

// Five 4x4 matrices of 64 bytes, then rows of four floats at 16 bytes each, with two such rows per
// point light. This compares the total size only: swapping two members of equal size still
// compiles but feeds the shaders wrong values.
static_assert(sizeof(FrameConstants) ==
                  5 * 64 + 10 * 16 + 2 * FrameConstants::MaxPointLights * 16 + 3 * 16,
              "FrameConstants must match the std140 TwFrame block");

namespace {

bool InScene(const Component* c, const Scene& scene) {
    return c->IsActiveAndEnabled() && c->GetObject()->GetScene() == &scene;
}

// The light chosen in RenderSettings wins if it is directional and active in this scene. Otherwise
// the brightest active directional light is taken, the first one found on a tie, and the result is
// null when there is none.
Light* FindSun(const Scene& scene) {
    Light* sun = RenderSettings::Sun.Get();
    if (sun && InScene(sun, scene) && sun->Type == LightType::Directional) return sun;
    sun = nullptr;
    for (Light* l : Light::All())
        if (l->Type == LightType::Directional && InScene(l, scene) &&
            (!sun || l->Intensity > sun->Intensity))
            sun = l;
    return sun;
}

Vec4 ToVec(Color c) {
    return {c.r, c.g, c.b, c.a};
}

// Materials whose shader does not build here draw through the fallback with their colour
// and main texture.
const Material* Usable(const Material* m) {
    // Held through a pointer that is never deleted, so no fallback material is destroyed during
    // static teardown at exit.
    static auto* fallbacks = new std::unordered_map<const Material*, std::unique_ptr<Material>>();
    if (m->GetShader()->IsSupported()) return m;
    auto& f = (*fallbacks)[m];
    if (!f) f = std::make_unique<Material>(Shader::Fallback());
    // Copied again on each call, so a colour or texture changed on the original material shows in
    // the next frame.
    f->SetColor(m->HasProperty("_Color") ? m->GetColor() : Color::White());
    if (m->HasProperty("_MainTex")) {
        f->SetMainTexture(m->GetTexture("_MainTex"));
        f->SetMainTextureScale(m->GetTextureScale("_MainTex"));
    }
    return f.get();
}

}  // namespace

RenderPipeline::RenderPipeline()
    : shadowMaterial(std::make_unique<Material>(Shader::Find(ShaderLibrary::ShadowCasterShader))) {}

RenderPipeline::~RenderPipeline() = default;

void RenderPipeline::SetQuality(const QualityLevel& level) {
    quality = level;
    ShadowMapSize = level.ShadowMapSize;
    ParticleSystem::EmissionScale = std::clamp(level.Particles, 0.0f, 1.0f);
}

std::pair<int, int> RenderPipeline::ViewSize(const QualityLevel& level, int w, int h) {
    float s = std::clamp(level.RenderScale, 0.1f, 1.0f);
    if (s >= 1.0f) return {w, h};
    return {std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * s))),
            std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * s)))};
}

void RenderPipeline::Render(Scene& scene, RenderTexture& frame) {
    GraphicsDevice& device = GraphicsDevice::Current();
    if (device.IsNull()) return;
    // Something new (an object shown, a shader registered, a level drawn with other
    // multisampling): warm it before it is drawn.
    if (warmFirst && NeedsWarming(scene)) WarmNew(scene, false, SceneSamples(quality));
    device.ResetStats();
    Graphics::SetActiveFrame(&frame);

    cameras.clear();
    for (Camera* c : Camera::All())
        if (InScene(c, scene)) cameras.push_back(c);
    // Stable by depth; insertion sort, as there are only ever a few (and it allocates nothing,
    // unlike std::stable_sort).
    for (size_t i = 1; i < cameras.size(); ++i)
        for (size_t j = i; j > 0 && cameras[j]->Depth < cameras[j - 1]->Depth; --j)
            std::swap(cameras[j], cameras[j - 1]);
    int visible = 0, casters = 0, batches = 0;
    if (cameras.empty()) {
        device.SetTarget(&frame);
        device.SetViewport(0, 0, frame.Width(), frame.Height());
        device.Clear(true, true, Color::Black());
    }
    // The cameras that draw on the frame draw into a smaller 3D view below full quality; it
    // is scaled up onto the frame before the interface, which stays at the frame's size.
    auto [vw, vh] = ViewSize(quality, frame.Width(), frame.Height());
    RenderTexture* view = nullptr;
    if (vw != frame.Width() || vh != frame.Height()) {
        view = RenderTexture::GetTemporary(vw, vh, 0);
        view->Filter = FilterMode::Bilinear;
    }
    for (Camera* c : cameras) {
        RenderTexture& target = c->TargetTexture ? *c->TargetTexture : view ? *view : frame;
        RenderCamera(*c, scene, target, &target == view ? frame.Width() : target.Width(),
                     &target == view ? frame.Height() : target.Height());
        visible += device.Stats().VisibleRenderers;
        casters += device.Stats().ShadowCasters;
        batches += device.Stats().Batches;
    }
    if (view) {
        Graphics::Blit(view, &frame);
        RenderTexture::ReleaseTemporary(view);
    }
    device.SetTarget(&frame);
    device.SetViewport(0, 0, frame.Width(), frame.Height());
    if (DrawOverlay) Overlay.Invoke(frame);
    device.SetScissor({});
    RenderTexture::EndFrameTemporaries();
    Graphics::SetActiveFrame(nullptr);
    last = device.Stats();
    last.VisibleRenderers = visible;
    last.ShadowCasters = casters;
    last.Batches = batches;
}

namespace {

uint64_t WarmKey(const Material& m) {
    const Shader* s = m.GetShader();
    return s ? (static_cast<uint64_t>(s->Id()) << 40) ^ s->Version() : 0;
}

// A material's warmed kinds of scene target: bit n for n samples (1: single-sampled).
uint32_t KindBit(int samples) {
    return 1u << std::clamp(samples, 1, 8);
}

}  // namespace

int RenderPipeline::SceneSamples(const QualityLevel& level) {
    return std::clamp(std::min(RenderSettings::AntiAliasing, level.Samples), 1, 8);
}

bool RenderPipeline::NeedsWarming(const Scene& scene) const {
    if (Shader::Count() != warmedShaders) return true;
    const uint32_t kind = KindBit(SceneSamples(quality));
    for (Renderer* r : Renderer::All()) {
        if (!InScene(r, scene)) continue;
        const Material* m = r->SharedMaterial().get();
        if (!m) continue;
        auto it = warmed.find(m);
        if (it == warmed.end() || it->second.key != WarmKey(*m) || !(it->second.kinds & kind))
            return true;
    }
    return false;
}

void RenderPipeline::WarmNew(Scene& scene, bool everything, int samples) {
    GraphicsDevice& device = GraphicsDevice::Current();
    if (device.IsNull()) return;
    std::vector<Shader*> shaders = Shader::All();
    std::vector<Renderer*> renderers;
    if (everything) {
        for (Object* root : scene.Roots()) root->GetAllInChildren<Renderer>(renderers, true);
    } else {
        for (Renderer* r : Renderer::All())
            if (InScene(r, scene)) renderers.push_back(r);
    }

    // One tiny target of each kind a frame draws into: the driver's compiled code depends on
    // the target's format and samples and on the draw state, not on the size. Only the kinds
    // and states frames use now: each one costs the driver a compile.
    samples = std::clamp(samples, 1, 8);
    bool singleScene = samples == 1;
    for (Camera* c : Camera::All())
        if (InScene(c, scene) && !c->AllowMSAA) singleScene = true;
    auto multi = RenderTexture::Create(4, 4, 24, RenderTextureFormat::Default, samples);
    auto withDepth = RenderTexture::Create(4, 4, 24);
    auto plain = RenderTexture::Create(4, 4, 0);
    auto depthOnly = RenderTexture::Create(4, 4, 24, RenderTextureFormat::Depth);
    std::vector<RenderTexture*> sceneTargets;
    if (samples > 1) sceneTargets.push_back(multi.get());
    if (singleScene) sceneTargets.push_back(withDepth.get());
    std::vector<RenderTexture*> allTargets = sceneTargets;
    allTargets.push_back(plain.get());

    // The sun's shadow map as frames sample it, or the stand-in the device binds without it.
    Light* sun = FindSun(scene);
    bool shadows = sun && sun->Shadows != LightShadows::None && sun->ShadowStrength > 0 &&
                   RenderSettings::ShadowDistance > 0;
    int size = std::max(ShadowMapSize, 64);
    if (shadows && (!shadowMap || shadowMap->Width() != size))
        shadowMap = RenderTexture::Create(size, size, 24, RenderTextureFormat::Depth);
    RenderTexture* sceneShadow = shadows ? shadowMap.get() : nullptr;

    FrameConstants fc{};
    fc.Screen = Vec4(4, 4, 0.25f, 0.25f);
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<float> inst;
    auto draw = [&](const Mesh& mesh, const Material& m, RenderTexture* target,
                    RenderTexture* shadow) {
        const Shader& sh = *m.GetShader();
        inst.assign(identity, identity + 16);
        inst.resize(16 + 4 * sh.InstancedProperties().size());
        m.WriteInstanceValues(inst.data() + 16);
        device.SetTarget(target);
        device.SetViewport(0, 0, 4, 4);
        device.SetShadowMap(shadow);
        for (int p = 0; p < sh.PassCount(); ++p) {
            if (sh.Desc().Passes[static_cast<size_t>(p)].Vertex.empty())
                device.DrawFullscreen(m, p);
            else
                device.DrawMesh(mesh, m, p, {inst.data(), 1, static_cast<int>(inst.size())}, true);
        }
    };
    auto clearAll = [&] {
        for (RenderTexture* t : allTargets) {
            device.SetTarget(t);
            device.SetViewport(0, 0, 4, 4);
            device.Clear(true, true, Color::Clear());
        }
        device.SetFrameConstants(fc);
    };
    clearAll();

    static const std::shared_ptr<Mesh> quad = Mesh::CreateQuad();
    // Every shader built (a program is the costliest part); those nobody in the scene uses
    // yet (the interface's, effects') drawn once as the interface and effects draw, into a
    // target without depth. The scene's own, the sky's and the shadow casters' never draw
    // there, and each draw of a new kind costs the driver a compile: they are drawn below as
    // frames draw them.
    std::unordered_set<const Shader*> sceneShaders{shadowMaterial->GetShader()};
    if (const Material* sky = RenderSettings::Skybox.get()) sceneShaders.insert(sky->GetShader());
    for (Renderer* r : renderers)
        if (const Material* m = r->SharedMaterial().get()) sceneShaders.insert(m->GetShader());
    for (size_t i = warmedShaders; i < shaders.size(); ++i) {
        Shader* sh = shaders[i];
        if (!device.Prepare(*sh) || sceneShaders.count(sh)) continue;
        Material m(sh);
        draw(*quad, m, plain.get(), nullptr);
    }
    warmedShaders = shaders.size();

    // The scene's own materials (and the sky) with their textures, through their meshes
    // (which uploads them); and the shadow casters' pass.
    // The kinds this pass warms: the multisampled scene target, and the single-sampled one
    // where a camera draws without multisampling.
    const uint32_t kinds = (samples > 1 ? KindBit(samples) : 0) | (singleScene ? KindBit(1) : 0);
    auto fresh = [&](const Material* mat) {
        auto [it, added] = warmed.try_emplace(mat);
        uint64_t key = WarmKey(*mat);
        if (!added && it->second.key == key && (it->second.kinds & kinds) == kinds) return false;
        if (added || it->second.key != key) it->second = {key, 0};
        it->second.kinds |= kinds;
        return true;
    };
    if (const Material* sky = RenderSettings::Skybox.get(); sky && fresh(sky))
        for (RenderTexture* t : sceneTargets) draw(*quad, *Usable(sky), t, nullptr);
    for (Renderer* r : renderers) {
        std::shared_ptr<Material> shared = r->SharedMaterial();
        if (!shared || !fresh(shared.get())) continue;
        const Material* m = Usable(shared.get());
        const Mesh* mesh = r->RenderMesh();
        if (!mesh || mesh->Indices().empty() || !mesh->IsValid()) mesh = quad.get();
        // The scene pass binds the shadow map for everything; receiving is a uniform.
        for (RenderTexture* t : sceneTargets) {
            draw(*mesh, *m, t, sceneShadow);
            if (&mesh->LowDetail() != mesh) draw(mesh->LowDetail(), *m, t, sceneShadow);
        }
        if (shadows && r->CastShadows && m->GetShader()->CastsShadows() && !m->IsTransparent()) {
            device.SetTarget(depthOnly.get());
            device.SetViewport(0, 0, 4, 4);
            device.SetShadowMap(nullptr);
            device.SetDepthBias(1.5f, 2.0f);
            device.DrawMesh(mesh->LowDetail(), *shadowMaterial, 0, {identity, 1, 16}, false);
            device.SetDepthBias(0, 0);
        }
    }
    device.SetShadowMap(nullptr);
    device.SetTarget(nullptr);
}

void RenderPipeline::StartBuildingShaders() {
    GraphicsDevice& device = GraphicsDevice::Current();
    if (device.IsNull()) return;
    for (Shader* sh : Shader::All()) device.StartBuilding(*sh);
}

void RenderPipeline::Prewarm(Scene& scene, RenderTexture& frame,
                             std::span<const QualityLevel> alsoAt) {
    PrewarmFirst(scene, frame, alsoAt);
    if (!Warming()) return;
    while (WarmMore(scene, frame)) {
    }
    // The pipeline's own level drawn last, as frames go on from there.
    Render(scene, frame);
}

void RenderPipeline::PrewarmFirst(Scene& scene, RenderTexture& frame,
                                  std::span<const QualityLevel> alsoAt) {
    GraphicsDevice& device = GraphicsDevice::Current();
    laterKinds.clear();
    laterLevels.clear();
    if (device.IsNull()) return;
    warmed.clear();  // forgets materials gone with an earlier track
    // The frame draws what it shows at this level, which builds what that needs; the rest
    // (what is out of view or hidden, the interface's shaders for other targets, the other
    // levels) is left for WarmMore, and until it runs frames warm nothing more.
    warmFirst = false;
    Render(scene, frame);
    laterKinds.push_back(SceneSamples(quality));
    for (const QualityLevel& level : alsoAt) {
        if (level == quality) continue;
        if (std::find(laterLevels.begin(), laterLevels.end(), level) == laterLevels.end())
            laterLevels.push_back(level);
        const int samples = SceneSamples(level);
        if (std::find(laterKinds.begin(), laterKinds.end(), samples) == laterKinds.end())
            laterKinds.push_back(samples);
    }
}

bool RenderPipeline::WarmMore(Scene& scene, RenderTexture& frame) {
    if (GraphicsDevice::Current().IsNull()) {
        laterKinds.clear();
        laterLevels.clear();
    }
    warmFirst = true;
    if (!laterKinds.empty()) {
        // Every material, hidden or out of view, for each kind of scene target the levels
        // draw into.
        const int samples = laterKinds.front();
        laterKinds.erase(laterKinds.begin());
        WarmNew(scene, true, samples);
        return true;
    }
    if (laterLevels.empty()) return false;
    const QualityLevel level = laterLevels.front();
    laterLevels.erase(laterLevels.begin());
    if (level == quality) return true;  // drawn by every frame now
    // A frame at the level, drawn over by the next frame; the counts stay the last frame's.
    const QualityLevel own = quality;
    const RenderStats stats = last;
    SetQuality(level);
    Render(scene, frame);
    SetQuality(own);
    last = stats;
    return true;
}

// Gathers the scene's drawable renderers without culling, because an object outside the view can
// still cast a shadow into it. Renderers with a missing, empty or invalid mesh are left out.
void RenderPipeline::Collect(Scene& scene, Camera& camera) {
    items.clear();
    Vec3 eye = camera.GetObject()->Position();
    for (Renderer* r : Renderer::All()) {
        if (!InScene(r, scene)) continue;
        // Must come before the mesh, matrix and bounds are read below, so that whatever the
        // renderer updates for this camera is what gets drawn.
        r->PrepareForCamera(camera);
        const Mesh* mesh = r->RenderMesh();
        if (!mesh || mesh->Indices().empty() || !mesh->IsValid()) continue;
        std::shared_ptr<Material> shared = r->SharedMaterial();
        const Material* mat = Usable(shared ? shared.get() : Material::Default().get());
        Item it;
        it.index = static_cast<int>(items.size());
        it.renderer = r;
        it.mesh = mesh;
        it.material = mat;
        it.model = r->RenderMatrix();
        it.bounds = mesh->GetBounds().Transformed(it.model);
        it.key = mat->BatchKey();
        it.distance = glm::length(it.bounds.Center() - eye);
        it.queue = mat->RenderQueue();
        it.castShadows =
            r->CastShadows && mat->GetShader()->CastsShadows() && !mat->IsTransparent();
        it.receiveShadows = r->ReceiveShadows;
        it.batchable = r->Batchable();
        items.push_back(it);
    }
}

// Fills everything but the shadow matrix and fade, which RenderShadows adds when it succeeds.
// Width and height must not be zero, as their reciprocals are stored.
void RenderPipeline::FillConstants(FrameConstants& fc, Camera& camera, Scene& scene, Light* sun,
                                   int width, int height) {
    fc.View = camera.WorldToCameraMatrix();
    fc.Proj = camera.ProjectionMatrix();
    fc.ViewProj = fc.Proj * fc.View;
    // The view without its translation: the sky turns with the camera but never shifts as the
    // camera moves.
    Mat4 rotOnly = fc.View;
    rotOnly[3] = Vec4(0, 0, 0, 1);
    fc.InvSkyViewProj = glm::inverse(fc.Proj * rotOnly);
    Vec3 eye = camera.GetObject()->Position();
    fc.CameraPos = Vec4(eye, 1);
    if (sun) {
        // Points from the surface towards the sun, hence the minus. The fourth component is 1 with
        // a sun and 0 without one.
        fc.SunDir = Vec4(-sun->Direction(), 1);
        fc.SunColor = ToVec(sun->Color) * std::max(sun->Intensity, 0.0f);
    } else {
        fc.SunDir = Vec4(0, 1, 0, 0);
        fc.SunColor = Vec4(0.0f);
    }
    if (RenderSettings::Ambient == AmbientMode::Trilight) {
        fc.AmbientSky = ToVec(RenderSettings::AmbientSkyColor);
        fc.AmbientEquator = ToVec(RenderSettings::AmbientEquatorColor);
        fc.AmbientGround = ToVec(RenderSettings::AmbientGroundColor);
    } else {
        fc.AmbientSky = fc.AmbientEquator = fc.AmbientGround =
            ToVec(RenderSettings::AmbientSkyColor);
    }
    fc.FogColor = ToVec(RenderSettings::FogColor);
    fc.FogParams = Vec4(RenderSettings::FogStartDistance, RenderSettings::FogEndDistance,
                        RenderSettings::Fog ? 1.0f : 0.0f, 0);
    // All zero means no shadows. RenderShadows sets z to 1 on success, and RenderCamera tests z
    // before it binds the shadow map.
    fc.ShadowParams = Vec4(0.0f);

    // Point lights: the ones that reach closest to the camera.
    points.clear();
    // The sort key is the distance to the edge of the light's range, negative when the camera is
    // inside it. A light 10 away with range 8 gets 2 and goes ahead of one 5 away with range 1,
    // which gets 4.
    for (Light* l : Light::All())
        if (l->Type == LightType::Point && l->Intensity > 0 && l->Range > 0 && InScene(l, scene))
            points.push_back({glm::length(l->GetObject()->Position() - eye) - l->Range, l});
    std::sort(points.begin(), points.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Lights beyond the array size are dropped, farthest reach first. Slots past n are not written
    // here; Counts carries n to the shader.
    int n = std::min<int>(static_cast<int>(points.size()), FrameConstants::MaxPointLights);
    for (int i = 0; i < n; ++i) {
        Light* l = points[static_cast<size_t>(i)].second;
        fc.PointPos[i] = Vec4(l->GetObject()->Position(), l->Range);
        fc.PointColor[i] = ToVec(l->Color) * l->Intensity;
    }
    fc.Counts = Vec4(static_cast<float>(n), 0, 0, 0);
    fc.Time = Vec4(static_cast<float>(Time::GameTime), static_cast<float>(Time::RealTime),
                   Time::DeltaTime, 0);
    fc.Screen = Vec4(width, height, 1.0f / width, 1.0f / height);
}

bool RenderPipeline::RenderShadows(Light& sun, Camera& camera, FrameConstants& fc) {
    float dist = std::min(RenderSettings::ShadowDistance, camera.FarClipPlane);
    float nearZ = std::max(camera.NearClipPlane, 1e-3f);
    if (dist <= nearZ) return false;

    // Bounding sphere of the visible slice up to the shadow distance; its radius depends only
    // on the lens, so snapping the centre to texels keeps shadow edges still as the camera moves.
    float t = std::tan(camera.FieldOfView * Deg2Rad * 0.5f);
    float k2 = t * t * (camera.Aspect() * camera.Aspect() + 1);
    float zc =
        (dist * dist - nearZ * nearZ + (dist * dist - nearZ * nearZ) * k2) / (2 * (dist - nearZ));
    zc = Clamp(zc, nearZ, dist);
    float radius = std::sqrt((dist - zc) * (dist - zc) + dist * dist * k2);
    radius = std::ceil(radius * 4) / 4;
    Object* co = camera.GetObject();
    Vec3 centre = co->Position() + co->Rotation() * Vec3(0, 0, zc);

    int size = std::max(ShadowMapSize, 64);
    float texel = 2 * radius / static_cast<float>(size);

    // Between redraws the map drawn a frame or two ago serves while the sun has not turned and
    // the view has moved only a little of the map's width; moving casters lag that long.
    ShadowState& st = shadowState;
    Quat sunRot = sun.GetObject()->Rotation();
    if (quality.ShadowInterval > 1 && shadowMap && shadowMap->Width() == size &&
        st.camera == &camera && st.age + 1 < quality.ShadowInterval && st.sun == sunRot &&
        st.radius == radius && glm::length(centre - st.centre) <= 0.05f * radius) {
        ++st.age;
        fc.ShadowMatrix = st.matrix;
        fc.ShadowParams = st.params;
        fc.ShadowFade = st.fade;
        GraphicsDevice::Current().Stats().ShadowCasters = st.casters;
        return true;
    }
    st.camera = nullptr;
    Mat4 lightView = glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) *
                     glm::inverse(glm::mat4_cast(sun.GetObject()->Rotation()));
    Vec3 c = Vec3(lightView * Vec4(centre, 1));
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    float depthC = -c.z;

    // Casters up to this far toward the sun still throw shadows into the sphere.
    const float maxBack = 300.0f;
    casters.clear();
    float minDepth = depthC - radius;
    for (const Item& it : items) {
        if (!it.castShadows) continue;
        Bounds lb = it.bounds.Transformed(lightView);
        float d0 = -lb.Max.z, d1 = -lb.Min.z;
        if (lb.Max.x < c.x - radius || lb.Min.x > c.x + radius || lb.Max.y < c.y - radius ||
            lb.Min.y > c.y + radius || d1 < depthC - radius - maxBack || d0 > depthC + radius)
            continue;
        minDepth = std::min(minDepth, std::max(d0, depthC - radius - maxBack));
        casters.push_back(&it);
    }
    if (casters.empty()) return false;
    float zNear = minDepth - 0.5f, zFar = depthC + radius;
    Mat4 lightProj =
        glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius, zNear, zFar);
    Mat4 lightVP = lightProj * lightView;

    GraphicsDevice& device = GraphicsDevice::Current();
    if (!shadowMap || shadowMap->Width() != size)
        shadowMap = RenderTexture::Create(size, size, 24, RenderTextureFormat::Depth);
    FrameConstants lfc = fc;
    lfc.View = lightView;
    lfc.Proj = lightProj;
    lfc.ViewProj = lightVP;
    device.SetShadowMap(nullptr);
    device.SetTarget(shadowMap.get());
    device.SetViewport(0, 0, size, size);
    device.Clear(false, true, Color::Clear());
    device.SetFrameConstants(lfc);
    device.SetDepthBias(1.5f, 2.0f);

    std::sort(casters.begin(), casters.end(),
              [](const Item* a, const Item* b) { return a->mesh->Id() < b->mesh->Id(); });
    for (size_t i = 0; i < casters.size();) {
        size_t j = i;
        instanceData.clear();
        while (j < casters.size() && casters[j]->mesh == casters[i]->mesh) {
            const float* m = &casters[j]->model[0][0];
            instanceData.insert(instanceData.end(), m, m + 16);
            ++j;
        }
        device.DrawMesh(casters[i]->mesh->LowDetail(), *shadowMaterial, 0,
                        {instanceData.data(), static_cast<int>(j - i), 16}, false);
        i = j;
    }
    device.SetDepthBias(0, 0);
    device.Stats().ShadowCasters = static_cast<int>(casters.size());

    Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    fc.ShadowMatrix = bias * lightVP;
    fc.ShadowParams =
        Vec4(Clamp01(sun.ShadowStrength), 1.0f / static_cast<float>(size), 1.0f, texel);
    fc.ShadowFade = Vec4(dist * 0.85f, dist, 0, 0);
    st = {
        &camera,         sunRot,          centre,       radius, 0, static_cast<int>(casters.size()),
        fc.ShadowMatrix, fc.ShadowParams, fc.ShadowFade};
    return true;
}

// Number of bands that keeps multisampled storage within the per-pixel budget, rounded up. With 4
// samples and a budget of 16 bytes, (32 + 15) / 16 gives 2.
int RenderPipeline::StripCount(int samples) const {
    // Multisampled colour and depth: 8 bytes a sample.
    int bytes = 8 * samples, budget = std::max(MaxMultisampleBytesPerPixel, 1);
    return std::clamp((bytes + budget - 1) / budget, 1, 16);
}

// Queue decides the drawing order; the remaining keys only bring together items that DrawItems can
// merge, and so must cover what it compares.
void RenderPipeline::SortOpaque(std::vector<const Item*>& list) {
    std::sort(list.begin(), list.end(), [](const Item* a, const Item* b) {
        if (a->queue != b->queue) return a->queue < b->queue;
        if (a->key != b->key) return a->key < b->key;
        if (a->mesh->Id() != b->mesh->Id()) return a->mesh->Id() < b->mesh->Id();
        return a->receiveShadows < b->receiveShadows;
    });
}

// Merges neighbouring items only, so the list's order is kept, which transparent items depend on.
// When count is given nothing is drawn and only the triangles and batches are tallied, so both
// branches must form runs and skip passes alike.
void RenderPipeline::DrawItems(const std::vector<const Item*>& list, SinglePass* count) {
    GraphicsDevice& device = GraphicsDevice::Current();
    for (size_t i = 0; i < list.size();) {
        const Item& first = *list[i];
        size_t j = i + 1;
        if (first.batchable)
            while (j < list.size() && list[j]->batchable && list[j]->mesh == first.mesh &&
                   list[j]->key == first.key && list[j]->receiveShadows == first.receiveShadows)
                ++j;
        // The first item's shader and material stand for the whole run, so equal batch keys must
        // mean materials that differ at most in their instanced values.
        const Shader& shader = *first.material->GetShader();
        if (count) {
            for (int p = 0; p < shader.PassCount(); ++p)
                if (!shader.Desc().Passes[static_cast<size_t>(p)].Vertex.empty())
                    count->triangles += first.mesh->TriangleCount() * static_cast<int>(j - i);
            ++count->batches;
            i = j;
            continue;
        }
        // Per instance, the model matrix and then four floats for each instanced property: 24
        // floats with two properties.
        int floats = 16 + 4 * static_cast<int>(shader.InstancedProperties().size());
        instanceData.resize((j - i) * static_cast<size_t>(floats));
        float* out = instanceData.data();
        for (size_t k = i; k < j; ++k) {
            std::memcpy(out, &list[k]->model[0][0], 16 * sizeof(float));
            list[k]->material->WriteInstanceValues(out + 16);
            out += floats;
        }
        InstanceData inst{instanceData.data(), static_cast<int>(j - i), floats};
        for (int p = 0; p < shader.PassCount(); ++p)
            if (!shader.Desc().Passes[static_cast<size_t>(p)].Vertex.empty())
                device.DrawMesh(*first.mesh, *first.material, p, inst, first.receiveShadows);
        ++device.Stats().Batches;
        i = j;
    }
}

void RenderPipeline::RenderCamera(Camera& camera, Scene& scene, RenderTexture& target, int screenW,
                                  int screenH) {
    GraphicsDevice& device = GraphicsDevice::Current();
    device.Stats().VisibleRenderers = 0;
    device.Stats().ShadowCasters = 0;
    device.Stats().Batches = 0;
    int w = target.Width(), h = target.Height();
    camera.SetPixelSize(screenW, screenH);
    Light* sun = FindSun(scene);
    FrameConstants fc;
    FillConstants(fc, camera, scene, sun, w, h);
    Collect(scene, camera);

    if (sun && sun->Shadows != LightShadows::None && sun->ShadowStrength > 0 &&
        RenderSettings::ShadowDistance > 0)
        RenderShadows(*sun, camera, fc);

    int samples = camera.AllowMSAA
                      ? std::clamp(std::min(RenderSettings::AntiAliasing, quality.Samples), 1, 8)
                      : 1;
    bool clears = camera.ClearFlags == CameraClearFlags::Skybox ||
                  camera.ClearFlags == CameraClearFlags::SolidColor;
    bool sky = camera.ClearFlags == CameraClearFlags::Skybox && RenderSettings::Skybox &&
               RenderSettings::Skybox->GetShader()->IsSupported();

    Frustum frustum(fc.ViewProj);
    opaque.clear();
    transparent.clear();
    // Objects under this many pixels in radius draw their low-detail mesh.
    const float lowDetailPixels = 12.0f;
    float pixelsPerUnit =
        static_cast<float>(h) * 0.5f / std::tan(camera.FieldOfView * Deg2Rad * 0.5f);
    for (Item& it : items) {
        if (!frustum.Visible(it.bounds)) continue;
        if (&it.mesh->LowDetail() != it.mesh && glm::length(it.bounds.Extents()) * pixelsPerUnit <
                                                    lowDetailPixels * std::max(it.distance, 1e-3f))
            it.mesh = &it.mesh->LowDetail();
        (it.material->IsTransparent() ? transparent : opaque).push_back(&it);
    }
    device.Stats().VisibleRenderers = static_cast<int>(opaque.size() + transparent.size());
    SortOpaque(opaque);
    // Back to front; equal distances keep their collection order.
    std::sort(transparent.begin(), transparent.end(), [](const Item* a, const Item* b) {
        if (a->queue != b->queue) return a->queue < b->queue;
        if (a->distance != b->distance) return a->distance > b->distance;
        return a->index < b->index;
    });

    effects.clear();
    for (const auto& c : camera.GetObject()->Components())
        if (auto* e = dynamic_cast<ImageEffect*>(c.get()); e && e->IsActiveAndEnabled())
            effects.push_back(e);

    // The resolved scene: the target itself without effects, else the effects' source.
    RenderTexture* scene0 = nullptr;
    auto resolved = [&] {
        if (!scene0) scene0 = effects.empty() ? &target : RenderTexture::GetTemporary(w, h, 0);
        return scene0;
    };
    auto drawScene = [&](const std::vector<const Item*>& opaqueList,
                         const std::vector<const Item*>& transparentList) {
        device.SetFrameConstants(fc);
        device.SetShadowMap(fc.ShadowParams.z > 0 ? shadowMap.get() : nullptr);
        DrawItems(opaqueList);
        if (sky) device.DrawFullscreen(*RenderSettings::Skybox, 0);
        DrawItems(transparentList);
        device.SetShadowMap(nullptr);
    };

    MultisamplePath path = ChooseMultisamplePath(samples, clears, device.Multisampling(), h,
                                                 MaxMultisampleBytesPerPixel);
    int strips = path.Mode == MultisampleMode::Bands ? path.Bands : 1;
    if (path.Mode == MultisampleMode::ImplicitResolve) {
        // One pass straight into the resolved scene: the chip keeps the samples and resolves
        // them as the pass ends, with no multisampled target in memory and no resolve copy.
        RenderTexture* into = resolved();
        device.SetTargetMultisampled(*into, path.Samples);
        device.SetViewport(0, 0, w, h);
        device.Clear(true, true, camera.BackgroundColor);
        drawScene(opaque, transparent);
        device.SetTarget(into);
    } else if (strips > 1) {
        // The frame's counts are those of one pass: each triangle and batch once.
        SinglePass one;
        DrawItems(opaque, &one);
        DrawItems(transparent, &one);
        RenderStats before = device.Stats();
        // Multisampled storage costs samples x 8 bytes a pixel: the scene is drawn a band of
        // rows at a time into one band-sized multisampled target, each band resolved and
        // copied into place. The viewport keeps the whole frame's pixel grid, so every pixel
        // is rasterised exactly as in one pass.
        int bandH = (h + strips - 1) / strips;
        RenderTexture* msaa =
            RenderTexture::GetTemporary(w, bandH, 24, RenderTextureFormat::Default, samples);
        RenderTexture* band = RenderTexture::GetTemporary(w, bandH, 0);
        for (int s = 0; s < strips; ++s) {
            int y0 = s * bandH;
            if (y0 >= h) break;
            int rows = std::min(bandH, h - y0);
            // The band's own frustum: clip-space y from y0 to y0 + rows, scaled to -1..1.
            float lo = -1.0f + 2.0f * static_cast<float>(y0) / static_cast<float>(h);
            float hi = -1.0f + 2.0f * static_cast<float>(y0 + rows) / static_cast<float>(h);
            Mat4 toBand(1.0f);
            toBand[1][1] = 2.0f / (hi - lo);
            toBand[3][1] = -(hi + lo) / (hi - lo);
            Frustum bandFrustum(toBand * fc.ViewProj);
            bandOpaque.clear();
            bandTransparent.clear();
            for (const Item* it : opaque)
                if (bandFrustum.Visible(it->bounds)) bandOpaque.push_back(it);
            for (const Item* it : transparent)
                if (bandFrustum.Visible(it->bounds)) bandTransparent.push_back(it);
            device.SetTarget(msaa);
            device.SetViewport(0, -y0, w, h);
            device.Clear(true, true, camera.BackgroundColor);
            drawScene(bandOpaque, bandTransparent);
            device.Resolve(*msaa, *band);
            device.Copy(*band, rows, *resolved(), y0);
        }
        RenderTexture::ReleaseTemporary(msaa);
        RenderTexture::ReleaseTemporary(band);
        device.Stats().Triangles = before.Triangles + one.triangles + (sky ? 1 : 0);
        device.Stats().Batches = before.Batches + one.batches;
    } else {
        RenderTexture* color =
            RenderTexture::GetTemporary(w, h, 24, RenderTextureFormat::Default, samples);
        device.SetTarget(color);
        device.SetViewport(0, 0, w, h);
        if (clears) {
            device.Clear(true, true, camera.BackgroundColor);
        } else {
            Graphics::Blit(&target, color);  // draw over what earlier cameras left
            device.SetTarget(color);
            device.Clear(false, camera.ClearFlags == CameraClearFlags::Depth, Color::Clear());
        }
        drawScene(opaque, transparent);
        if (samples > 1) {
            device.Resolve(*color, *resolved());
            RenderTexture::ReleaseTemporary(color);
        } else if (effects.empty()) {
            Graphics::Blit(color, &target);
            RenderTexture::ReleaseTemporary(color);
        } else {
            scene0 = color;  // single-sampled: the effects read it as it is
        }
    }
    if (effects.empty()) return;
    RenderTexture* src = scene0;
    for (size_t i = 0; i < effects.size(); ++i) {
        bool lastEffect = i + 1 == effects.size();
        RenderTexture* dst = lastEffect ? &target : RenderTexture::GetTemporary(w, h, 0);
        effects[i]->Quality = quality;
        effects[i]->OnRenderImage(src, dst);
        RenderTexture::ReleaseTemporary(src);
        src = dst;
    }
}

}  // namespace tw
