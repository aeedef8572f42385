// Every track drawn by the real renderer in an offscreen window, in the track's own light: one
// view of the start as the game's camera sees it and one of the whole course. The pictures are
// written to the build folder (level_<n>_start.png, level_<n>_course.png) for people to look
// at; the checks catch a blank or missing world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"
#include "engine/render/Window.h"
#include "engine/scene/Scene.h"
#include "game/core/MapInfo.h"
#include "game/fx/GameShaders.h"
#include "game/world/FreeRunner.h"
#include "game/world/Level.h"
#include "game/world/LevelBuilder.h"

namespace tw {
namespace {

Window* OffscreenWindow() {
    static std::unique_ptr<Window> window = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions o;
        o.Width = 640;
        o.Height = 360;
        o.Hidden = true;
        std::string error;
        auto w = Window::Open(o, &error);
        if (!w) std::fprintf(stderr, "no GL window: %s\n", error.c_str());
        return w;
    }();
    return window.get();
}

class LevelRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = OffscreenWindow();
        if (!window) GTEST_SKIP() << "no GLES 3 context";
        RenderSettings::Reset();
        RegisterGameShaders();
        Object* cam = scene.Create("Main Camera");
        cam->tag = Camera::MainTag;
        camera = cam->Add<Camera>();
        camera->FieldOfView = 45;
        camera->NearClipPlane = 0.3f;
        camera->FarClipPlane = 400;
        sun = scene.Create("Sun")->Add<Light>();
        sun->Shadows = LightShadows::Soft;
        sun->ShadowStrength = 0.55f;
        RenderSettings::ShadowDistance = 45;
    }
    void TearDown() override { RenderSettings::Reset(); }

    // The world look a track is played in.
    void ApplyLook(const MapInfo& info) {
        bool day = !info.Night;
        auto sky = Material::Create(Shader::Find(GameShaders::SkyGradient));
        sky->SetColor("_Top", info.Sky);
        sky->SetColor("_Horizon", info.Horizon);
        sky->SetColor("_Bottom", (info.Horizon + (info.GroundColor - info.Horizon) * 0.5f) * 0.8f);
        sky->SetVector("_SunDir", Vec4(-(Euler(info.SunEuler) * Vec3(0, 0, 1)), 0));
        sky->SetColor("_SunColor", day ? info.SunColor : info.SunColor * 0.25f);
        sky->SetFloat("_SunSize", day ? 600.0f : 1500.0f);
        sky->SetFloat("_Glow", day ? 0.45f : 0.1f);
        sky->SetFloat("_Curve", day ? 0.55f : 0.8f);
        RenderSettings::Skybox = sky;
        camera->BackgroundColor = info.Sky;
        RenderSettings::AmbientSkyColor =
            (info.Ambient + (info.Sky - info.Ambient) * 0.3f) * (day ? 0.68f : 1.15f);
        RenderSettings::AmbientEquatorColor = info.Ambient * (day ? 0.62f : 1.0f);
        RenderSettings::AmbientGroundColor = info.Ambient * (day ? 0.45f : 0.55f);
        RenderSettings::Fog = true;
        RenderSettings::FogColor = info.Horizon;
        RenderSettings::FogStartDistance = info.FogStart;
        RenderSettings::FogEndDistance = info.FogEnd;
        sun->Color = info.SunColor;
        sun->Intensity = info.SunIntensity * (day ? 0.75f : 1.0f);
        sun->GetObject()->SetRotation(Euler(info.SunEuler));
        RenderSettings::Sun = sun;
    }

    struct Shot {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        Color At(int x, int y) const {
            size_t i = (static_cast<size_t>(y) * width + x) * 4;
            return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, 1};
        }
    };

    Shot Take(Vec3 eye, Vec3 target, const std::string& png) {
        camera->GetObject()->SetPosition(eye);
        camera->GetObject()->SetRotation(LookRotation(target - eye));
        RenderTexture& frame = window->Frame();
        pipeline.Render(scene, frame);
        Shot s;
        s.width = frame.Width();
        s.height = frame.Height();
        EXPECT_TRUE(frame.ReadPixels(s.rgba));
        if (!png.empty())
            PngFile::Write(std::string(TW_BINARY_DIR) + "/" + png, s.width, s.height, s.rgba);
        return s;
    }

    Window* window = nullptr;
    Scene scene;  // the builder builds into the current scene: this one
    Camera* camera = nullptr;
    Light* sun = nullptr;
    RenderPipeline pipeline;
};

float Gap(Color a, Color b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

TEST_F(LevelRenderTest, EveryTrackDrawsItsStartAndItsCourse) {
    for (int index = -1; index <= 10; ++index) {
        SCOPED_TRACE(index);
        Level* l = index < 0 ? LevelBuilder::BuildDemo() : LevelBuilder::Build(index);
        ASSERT_NE(l, nullptr);
        ApplyLook(*l->Info);
        std::string tag = index < 0 ? "demo" : std::to_string(index);
        Vec3 spawn = l->Spawn;
        Shot start = Take(spawn + Vec3(4, 3, -16), spawn, "level_" + tag + "_start.png");
        // Just below the spawn point, on the start platform's front face (the demo: the
        // trampoline's front rail), the track is drawn over whatever lies behind it.
        Vec3 face = camera->WorldToScreenPoint(spawn + Vec3(0, -0.1f, -1.0f));
        int px = static_cast<int>(face.x), py = static_cast<int>(face.y);
        ASSERT_TRUE(px > 0 && px < start.width && py > 0 && py < start.height);
        l->GetObject()->SetActive(false);
        Shot empty = Take(spawn + Vec3(4, 3, -16), spawn, "");
        l->GetObject()->SetActive(true);
        EXPECT_GT(Gap(start.At(px, py), empty.At(px, py)), 0.1f) << "no start platform drawn";
        // Enough going on in the picture: not one flat colour.
        float spread = 0;
        for (int y = 0; y < start.height; y += 16)
            for (int x = 0; x < start.width; x += 16)
                spread = std::max(spread, Gap(start.At(x, y), start.At(px, py)));
        EXPECT_GT(spread, 0.3f);
        Take({20, 6, -42}, {20, 3, 0}, "level_" + tag + "_course.png");
        scene.DestroyImmediate(l->GetObject());
    }
}

// Free mode's course is streamed: far along it, the chunks around the athlete are drawn just
// as the first ones are (free_course_start.png, free_course_far.png).
TEST_F(LevelRenderTest, FreeModeDrawsItsStreamedCourse) {
    Level* l = LevelBuilder::Build(MapInfo::FreeIndex);
    ASSERT_NE(l, nullptr);
    ApplyLook(*l->Info);
    FreeRunner* runner = l->Get<FreeRunner>();
    ASSERT_NE(runner, nullptr);
    float x = 0.5f;
    runner->AthleteCom = [&x]() -> std::optional<Vec3> { return Vec3(x, 1, 0); };
    for (const auto& [at, png] :
         {std::pair{0.5f, "free_course_start.png"}, std::pair{400.0f, "free_course_far.png"}}) {
        SCOPED_TRACE(png);
        while (x < at) {
            x = std::min(x + 5, at);
            l->Checkpoint.x = x;
            runner->Update();
            scene.FlushDestroyed();
        }
        runner->Update();
        const Vec3 eye(x + 10, 4, -18), target(x + 10, 2, 0);
        Shot course = Take(eye, target, png);
        for (const auto& c : runner->Chunks()) c.T.Get()->SetActive(false);
        Shot bare = Take(eye, target, "");
        for (const auto& c : runner->Chunks()) c.T.Get()->SetActive(true);
        // Apparatus, fences, trees and flowers cover a good part of the view.
        int changed = 0, total = 0;
        for (int py = 0; py < course.height; py += 8)
            for (int px = 0; px < course.width; px += 8, ++total)
                changed += Gap(course.At(px, py), bare.At(px, py)) > 0.1f;
        EXPECT_GT(changed, total / 5);
    }
    scene.DestroyImmediate(l->GetObject());
}

}  // namespace
}  // namespace tw
