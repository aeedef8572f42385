/*
 * Gives the GL tests their common ground: a window that is opened once, a ready-made daylight
 * scene and ways to read and compare pixels. A test first asks SharedWindow for a context and
 * skips when it gets null. It then builds a World, renders it and passes the target to Read, which
 * copies the image into a Pixels value. RenderSettings is global state, so World resets it both
 * when it is built and when it goes.
 */
#pragma once
// Shared by the GL tests: one hidden offscreen window for the whole program, a scene with a
// sky, a ground slab, a cube and a shadow-casting sun, and pixel helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Window.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/fx/GameShaders.h"

namespace tw::test {

inline Window* SharedWindow() {
    // The initialiser runs on the first call only and its result is kept even when it is null, so
    // a machine without GL reports the error once and later calls return null at once.
    static std::unique_ptr<Window> window = [] {
        // The last argument 0 keeps a driver that is already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions o;
        o.Width = 320;
        o.Height = 180;
        o.Hidden = true;
        std::string error;
        auto w = Window::Open(o, &error);
        if (!w) std::fprintf(stderr, "no GL window: %s\n", error.c_str());
        return w;
    }();
    return window.get();
}

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // bottom row first

    Color At(int x, int y) const {  // y from the bottom
        // Four bytes per pixel, row by row: in an image 2 wide, pixel (1, 1) starts at (1 * 2 + 1)
        // * 4 = 12. Both coordinates must lie inside the image.
        size_t i = (static_cast<size_t>(y) * width + x) * 4;
        return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
    }
    // Takes a projected point, drops the fraction and ignores z. Points outside the image read the
    // nearest edge pixel.
    Color At(Vec3 screen) const {
        return At(Clamp(static_cast<int>(screen.x), 0, width - 1),
                  Clamp(static_cast<int>(screen.y), 0, height - 1));
    }
    void Save(const std::string& name) const {
        PngFile::Write(std::string(TW_BINARY_DIR) + "/" + name, width, height, rgba);
    }
};

// Straight-line distance over red, green and blue; alpha does not count. Black to white gives
// about 1.73.
inline float Distance(Color a, Color b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                     (a.b - b.b) * (a.b - b.b));
}
// The weights add up to 1, so a grey keeps its own value.
inline float Brightness(Color c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

inline Pixels Read(RenderTexture& rt) {
    Pixels p;
    p.width = rt.Width();
    p.height = rt.Height();
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(rt.ReadPixels(p.rgba));
    return p;
}

/// Track-0-like daylight world.
struct World {
    Scene scene;
    Camera* camera = nullptr;
    Light* sun = nullptr;
    Object* ground = nullptr;
    Object* cube = nullptr;
    // A handle of its own, so the material outlives a test's reset of RenderSettings::Skybox.
    std::shared_ptr<Material> sky;

    // Makes a new material on each call, so recolouring one object leaves the others alone.
    static std::shared_ptr<Material> Lit(Color c) {
        auto m = Material::Create(Shader::Find(GameShaders::Stylized));
        m->SetColor(c);
        m->SetFloat("_Glossiness", 0.12f);
        return m;
    }

    Object* Prim(PrimitiveType t, Vec3 pos, Vec3 scale, std::shared_ptr<Material> m) {
        Object* o = scene.Create("Prim");
        o->SetPosition(pos);
        o->SetLocalScale(scale);
        o->Add<MeshRenderer>(Mesh::Primitive(t), std::move(m));
        return o;
    }

    World() {
        RenderSettings::Reset();
        RegisterGameShaders();
        Color skyTop = ParseHex("#5FB4F0"), horizon = ParseHex("#CFEAFB");
        Color ambient = ParseHex("#9AA6B8"), grass = ParseHex("#6CC24A");
        sky = Material::Create(Shader::Find(GameShaders::SkyGradient));
        sky->SetColor("_Top", skyTop);
        sky->SetColor("_Horizon", horizon);
        // Halfway from horizon to grass, then darkened to 80 %: for red, (207 + 108) / 2 * 0.8 =
        // 126 of 255.
        sky->SetColor("_Bottom", (horizon + (grass - horizon) * 0.5f) * 0.8f);
        sky->SetColor("_SunColor", ParseHex("#FFF2D6"));
        RenderSettings::Skybox = sky;
        RenderSettings::AmbientSkyColor = (ambient + (skyTop - ambient) * 0.3f) * 0.68f;
        RenderSettings::AmbientEquatorColor = ambient * 0.62f;
        RenderSettings::AmbientGroundColor = ambient * 0.45f;
        RenderSettings::Fog = true;
        RenderSettings::FogColor = horizon;
        RenderSettings::FogStartDistance = 35;
        RenderSettings::FogEndDistance = 120;

        Object* cam = scene.Create("Main Camera");
        cam->tag = Camera::MainTag;
        cam->SetPosition({0, 2.2f, -9});
        cam->SetEuler({8, 0, 0});
        camera = cam->Add<Camera>();
        camera->FieldOfView = 45;
        camera->FarClipPlane = 400;
        camera->BackgroundColor = skyTop;

        Object* s = scene.Create("Sun");
        s->SetEuler({50, -30, 0});
        sun = s->Add<Light>();
        sun->Color = ParseHex("#FFF2D6");
        sun->Intensity = 1.1f * 0.75f;
        sun->Shadows = LightShadows::Soft;
        sun->ShadowStrength = 0.55f;
        RenderSettings::Sun = sun;
        // Points from the scene to the sun, against the light's direction. It is computed once,
        // after the sun was turned above.
        Vec4 toSun(-sun->Direction(), 0);
        sky->SetVector("_SunDir", toSun);

        // The slab is 1 high and centred at y = -0.5, so its top is y = 0, the height at which
        // tests pick ground points.
        ground = Prim(PrimitiveType::Cube, {0, -0.5f, 14}, {40, 1, 34}, Lit(grass));
        cube = Prim(PrimitiveType::Cube, {0, 0.5f, 0}, {1, 1, 1}, Lit(ParseHex("#E5322D")));
    }
    // The body runs before the members are destroyed, so the settings are reset while the scene
    // and its sun still exist.
    ~World() { RenderSettings::Reset(); }
};

}  // namespace tw::test
