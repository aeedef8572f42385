// Every track drawn by the real renderer in an offscreen window, in the track's own light: one
// view of the start as the game's camera sees it and one of the whole course, and the game's
// camera placements at the low points of the tracks that have ground. The pictures are written
// to the build folder (level_<n>_start.png, level_<n>_course.png, low_<n>_<x>.png) for people
// to look at; the checks catch a blank or missing world and a view that runs off its edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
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
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/camera/CameraFollow.h"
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
        return Take(eye, LookRotation(target - eye), png);
    }
    Shot Take(Vec3 eye, Quat rot, const std::string& png) {
        camera->GetObject()->SetPositionAndRotation(eye, rot);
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

// Wherever the athlete comes down on a track with ground or water, every place the game's
// camera takes there (following at rest, far pulled back and kicked, shaken, the replay's
// angles, the menu's framing) shows the world down to the bottom edge of the picture: no band
// of the sky's underside below the ground's front edge.
TEST_F(LevelRenderTest, TheGroundReachesTheBottomOfEveryView) {
    struct Low {
        int track;  // -1 the menu's demo
        float x, floor;
    };
    const Low lows[] = {
        {-1, 0, 0.6f},  // the demo athlete on its trampoline
        {0, -5, 0},    {0, 8, 0},      {1, 8, 0},
        {2, -5, 0},    {2, 22, -0.2f},  // the beach's water
        {4, 14, 0},    {5, 20, 0},     {6, -10, 0},
        {9, -5, 0},    {9, 40, 0},  // free mode's streamed ground
        {10, 8, 0},
    };
    // Where the camera stands, as the game puts it: the follow framing for a torso at p moving
    // at v (shaken straight down by `drop`, its view widened by `kick`), the menu framing, or a
    // replay angle around the torso.
    struct View {
        const char* name;
        Vec3 v{0.0f};
        float drop = 0, kick = 0;
        bool menu = false;
        int replayAngle = -1;
    };
    const View plays[] = {
        {"at rest"},
        {"falling fast, pulled back, kicked", {10, -20, 0}, 0, 3},
        {"running back, shaken down", {-10, 0, 0}, 0.35f},
        {"replay close from the side", {}, 0, 0, false, 0},
        {"replay from ahead", {}, 0, 0, false, 1},
        {"replay from above", {}, 0, 0, false, 2},
    };
    const View menus[] = {{"menu", {}, 0, 0, true}};

    auto* follow = camera->GetObject()->Add<CameraFollow>();
    CameraFollow::Target target;
    follow->ReadTarget = [&target] { return target; };
    Level* l = nullptr;
    int built = -2;
    float worst = 10;
    for (const Low& low : lows) {
        SCOPED_TRACE("track " + std::to_string(low.track) + " x " + std::to_string(low.x));
        if (low.track != built) {
            if (l) scene.DestroyImmediate(l->GetObject());
            l = low.track < 0 ? LevelBuilder::BuildDemo() : LevelBuilder::Build(low.track);
            ASSERT_NE(l, nullptr);
            ApplyLook(*l->Info);
            built = low.track;
        }
        if (FreeRunner* runner = l->Get<FreeRunner>()) {
            runner->AthleteCom = [x = low.x]() -> std::optional<Vec3> { return Vec3(x, 1, 0); };
            for (float x = 0; x < low.x; x += 5) {
                l->Checkpoint.x = x;
                runner->Update();
                scene.FlushDestroyed();
            }
            l->Checkpoint.x = low.x;
            runner->Update();
        }
        // A body lying on the floor: its torso, the lowest the follow camera comes.
        const Vec3 torso(low.x, low.floor + 0.3f, 0);
        target.HasLevel = true;
        target.Spawn = l->Spawn;
        target.HasAthlete = true;
        target.ViewPos = torso;
        for (const View& view :
             low.track < 0 ? std::span<const View>(menus) : std::span<const View>(plays)) {
            SCOPED_TRACE(view.name);
            Vec3 eye;
            Quat rot = CameraFollow::NormalRot;
            float fov = CameraFollow::BaseFov + view.kick;
            if (view.replayAngle >= 0) {
                CameraFollow::ReplayCut(eye, rot, fov, torso + Vec3(0, 0.3f, 0), view.replayAngle);
            } else {
                target.ComVelocity = view.v;
                follow->MenuMode = view.menu;
                follow->Snap();
                eye = camera->GetObject()->Position() - Vec3(0, view.drop, 0);
            }
            camera->FieldOfView = fov;
            const std::string png = view.name == plays[0].name || view.menu
                                        ? "low_" + std::to_string(low.track) + "_" +
                                              std::to_string(static_cast<int>(low.x)) + ".png"
                                        : "";
            Shot world = Take(eye, rot, png);
            l->GetObject()->SetActive(false);
            Shot bare = Take(eye, rot, "");
            l->GetObject()->SetActive(true);
            // The bottom rows (first in the picture) are the world's, not the sky behind it.
            int uncovered = 0;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < world.width; x += 8) {
                    const float gap = Gap(world.At(x, y), bare.At(x, y));
                    worst = std::min(worst, gap);
                    uncovered += gap < 0.05f;
                }
            EXPECT_EQ(uncovered, 0);
        }
    }
    RecordProperty("least_gap", std::to_string(worst));
    std::printf("least difference from the bare sky along the bottom: %.3f\n", worst);
    if (l) scene.DestroyImmediate(l->GetObject());
}

}  // namespace
}  // namespace tw
