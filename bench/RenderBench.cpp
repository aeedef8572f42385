// A frame of 1,000 primitives (cubes, spheres, capsules, cylinders) in 20 colours on a lit,
// shadowed, fogged ground under the gradient sky, drawn offscreen on the GLES 3 device.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/OffscreenWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Window.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/fx/GameShaders.h"

namespace {

using namespace tw;

// Builds the scene and the global render settings that both benchmarks draw. Each benchmark gets
// the offscreen window first, constructs this world, renders one untimed frame and then loops over
// the same unchanged scene. RenderSettings is shared by the whole process and its Sun points at a
// light inside this scene, so settings that differ per run are written after construction.
struct BenchWorld {
    Scene scene;

    BenchWorld() {
        // The settings are static and outlive a run, so without this one benchmark's values would
        // leak into the next.
        RenderSettings::Reset();
        RegisterGameShaders();
        auto sky = Material::Create(Shader::Find(GameShaders::SkyGradient));
        RenderSettings::Skybox = sky;
        RenderSettings::Fog = true;
        RenderSettings::FogColor = ParseHex("#CFEAFB");
        RenderSettings::FogStartDistance = 35;
        RenderSettings::FogEndDistance = 120;

        Object* cam = scene.Create("Main Camera");
        cam->tag = Camera::MainTag;
        cam->SetPosition({0, 4, -14});
        cam->SetEuler({12, 0, 0});
        Camera* c = cam->Add<Camera>();
        c->FieldOfView = 45;
        c->FarClipPlane = 400;

        Object* sun = scene.Create("Sun");
        sun->SetEuler({50, -30, 0});
        Light* l = sun->Add<Light>();
        l->Shadows = LightShadows::Soft;
        l->ShadowStrength = 0.55f;
        RenderSettings::Sun = l;

        std::vector<std::shared_ptr<Material>> mats;
        for (int i = 0; i < 20; ++i) {
            auto m = Material::Create(Shader::Find(GameShaders::Stylized));
            // Hues step by 0.05 and stop at 0.95, because hue 1 would wrap round to the red of hue
            // 0.
            m->SetColor(HSVToRGB(static_cast<float>(i) / 20.0f, 0.6f, 0.9f));
            m->SetFloat("_Glossiness", 0.12f);
            mats.push_back(m);
        }
        Object* ground = scene.Create("Ground");
        ground->SetPosition({0, -0.5f, 14});
        ground->SetLocalScale({60, 1, 34});
        ground->Add<MeshRenderer>(Mesh::Primitive(PrimitiveType::Cube), mats[0]);
        const PrimitiveType shapes[] = {PrimitiveType::Cube, PrimitiveType::Sphere,
                                        PrimitiveType::Capsule, PrimitiveType::Cylinder};
        for (int i = 0; i < 1000; ++i) {
            Object* o = scene.Create("Prim");
            // A grid of 50 columns and 20 rows: i = 999 is column 49, row 19, so x = 14.4 and z =
            // 22.8.
            o->SetPosition({static_cast<float>(i % 50) * 0.6f - 15.0f, 0.4f,
                            static_cast<float>(i / 50) * 1.2f});
            o->SetLocalScale(Vec3(0.3f, 0.4f, 0.3f));
            // As 4 divides 20, a colour always meets the same shape: i = 3 and i = 23 are both
            // cylinders in mats[3]. That gives 20 shape and material pairs of 50 objects each, not
            // 80.
            o->Add<MeshRenderer>(Mesh::Primitive(shapes[i % 4]), mats[static_cast<size_t>(i) % 20]);
        }
    }
};

void RenderFrame(benchmark::State& state) {
    Window* window = bench::OffscreenWindow();
    if (!window) {
        state.SkipWithError("no GLES 3 context");
        return;
    }
    BenchWorld world;
    // Must follow the world's constructor, whose Reset would otherwise discard the value.
    RenderSettings::AntiAliasing = static_cast<int>(state.range(2));
    auto frame = RenderTexture::Create(static_cast<int>(state.range(0)),
                                       static_cast<int>(state.range(1)), 24);
    RenderPipeline pipeline;
    pipeline.Render(world.scene, *frame);  // compile shaders, upload meshes
    // Waits for the warm-up work, so that it doesn't spill into the first timed iteration.
    glFinish();
    for (auto _ : state) {
        pipeline.Render(world.scene, *frame);
        glFinish();  // count the GPU (llvmpipe) work too
    }
    // Read once after the loop, so the counters describe the last frame, not a sum over
    // iterations.
    const RenderStats& s = pipeline.LastStats();
    state.counters["draw_calls"] = s.DrawCalls;
    state.counters["triangles"] = s.Triangles;
    state.counters["visible"] = s.VisibleRenderers;
    state.counters["batches"] = s.Batches;
}

// CPU side only: culling, sorting, batching and command submission, without waiting for the
// rasteriser (tiny target).
void RenderFrameSubmit(benchmark::State& state) {
    Window* window = bench::OffscreenWindow();
    if (!window) {
        state.SkipWithError("no GLES 3 context");
        return;
    }
    BenchWorld world;
    auto frame = RenderTexture::Create(16, 16, 24);
    RenderPipeline pipeline;
    // Set before the warm-up render, so that frame already runs with the size the timed ones use.
    pipeline.ShadowMapSize = 64;
    pipeline.Render(world.scene, *frame);
    glFinish();
    for (auto _ : state) pipeline.Render(world.scene, *frame);
    // Drains the queued frames outside the timed loop, before the target and scene are destroyed.
    glFinish();
    state.counters["draw_calls"] = pipeline.LastStats().DrawCalls;
}

}  // namespace

// Arguments: width, height, multisampling (software GL pays dearly for 4x).
BENCHMARK(RenderFrame)
    ->Args({1280, 720, 4})
    ->Args({1280, 720, 1})
    ->Args({320, 180, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Takes no arguments, since the target size is fixed in the function.
BENCHMARK(RenderFrameSubmit)->Unit(benchmark::kMillisecond)->UseRealTime();
