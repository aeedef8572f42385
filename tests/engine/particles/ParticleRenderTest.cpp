// Particles and trails through the real GL pipeline (offscreen context; skipped without one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/particles/TrailRenderer.h"
#include "engine/platform/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/Window.h"
#include "engine/scene/Scene.h"

namespace tw {
namespace {

// Renders small scenes into a hidden window's frame, reads the pixels back and compares colours at
// chosen world points. The window is opened once and shared by the tests, and a failed opening is
// remembered too, so each test then skips. The fixture sets up a camera, a black background and a
// sprite material for each test. Render must run before At, because it records the frame width
// that At needs to find a pixel.
Window* SharedWindow() {
    static std::unique_ptr<Window> window = [] {
        // This has to be set before the window opens. The final 0 keeps a driver already chosen in
        // the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions o;
        o.Width = 320;
        o.Height = 180;
        o.Hidden = true;
        return Window::Open(o);
    }();
    return window.get();
}

class ParticleRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = SharedWindow();
        // Skipping here leaves the camera and material null; the test body does not run, but
        // TearDown still does.
        if (!window) GTEST_SKIP() << "no GLES 3 context";
        Time::Reset();
        // Render settings are shared static state, so they are reset before and after each test.
        RenderSettings::Reset();
        Object* cam = scene.Create("Main Camera");
        cam->tag = Camera::MainTag;
        cam->SetPosition({0, 0, -10});
        camera = cam->Add<Camera>();
        camera->ClearFlags = CameraClearFlags::SolidColor;
        // Over black, a blended pixel is simply the source colour times its alpha, which keeps the
        // expected values easy to work out.
        camera->BackgroundColor = Color(0, 0, 0, 1);
        camera->FieldOfView = 40;
        sprite = Material::Create(Shader::Find(ShaderLibrary::SpriteShader));
        ASSERT_TRUE(sprite->GetShader());
    }
    void TearDown() override { RenderSettings::Reset(); }

    std::vector<uint8_t> Render() {
        // The frame belongs to the shared window, so this is a reference and the next render draws
        // over it.
        RenderTexture& frame = window->Frame();
        pipeline.Render(scene, frame);
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(frame.ReadPixels(rgba));
        width = frame.Width();
        return rgba;
    }
    Color At(const std::vector<uint8_t>& rgba, Vec3 world) const {
        Vec3 s = camera->WorldToScreenPoint(world);
        // Four bytes per pixel, row by row: at width 320, pixel (10, 2) starts at byte (2 * 320 +
        // 10) * 4 = 2600. The world point must project inside the frame, since the index is used
        // as it is. Alpha is left out.
        size_t i = (size_t(s.y) * size_t(width) + size_t(s.x)) * 4;
        return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f};
    }

    // Not owned: the window outlives every fixture.
    Window* window = nullptr;
    Scene scene;
    Camera* camera = nullptr;
    std::shared_ptr<Material> sprite;
    RenderPipeline pipeline;
    int width = 0;
};

TEST_F(ParticleRenderTest, ParticlesDrawAsBlendedSquaresAtTheirPlaces) {
    Object* o = scene.Create("Burst");
    o->SetPosition({-1.5f, 0, 0});
    auto* ps = o->Add<ParticleSystem>();
    ps->Main.StartSpeed = 0.0f;
    ps->Main.StartSize = 1.0f;
    ps->Main.StartColor = Color(1, 0.5f, 0, 0.5f);
    // Without a shape the particle is born exactly at the emitter, so its centre is known.
    ps->Shape.Enabled = false;
    auto* r = o->Add<ParticleSystemRenderer>();
    r->SetSharedMaterial(sprite);
    ps->Emit(1);

    std::vector<uint8_t> px = Render();
    Color hit = At(px, {-1.5f, 0, 0});
    // Half of the orange over black.
    EXPECT_NEAR(hit.r, 0.5f, 0.03f);
    // Green 0.5 times alpha 0.5.
    EXPECT_NEAR(hit.g, 0.25f, 0.03f);
    EXPECT_NEAR(hit.b, 0.0f, 0.03f);
    // The square reaches 0.5 from its centre, so 0.8 is well outside.
    Color beside = At(px, {-1.5f + 0.8f, 0, 0});
    EXPECT_LT(beside.r + beside.g + beside.b, 0.02f);

    // Seen from another camera angle the square still faces it.
    camera->GetObject()->SetPositionAndRotation({8.5f, 0, -8}, Euler(0, -45, 0));
    px = Render();
    // The camera only turned about the vertical axis, so 0.3 up is still inside the half edge of
    // 0.5.
    EXPECT_NEAR(At(px, {-1.5f, 0.3f, 0}).r, 0.5f, 0.03f);

    ps->Clear();
    px = Render();
    EXPECT_LT(At(px, {-1.5f, 0, 0}).r, 0.02f);
}

TEST_F(ParticleRenderTest, TrailDrawsARibbonBehindItsObject) {
    Object* o = scene.Create("Hand");
    auto* t = o->Add<TrailRenderer>();
    t->SetSharedMaterial(sprite);
    // The whole path takes about 0.62 seconds, so no point of the trail expires before it is
    // drawn.
    t->Time = 10;
    t->MinVertexDistance = 0.1f;
    t->WidthCurve = 0.4f;
    t->ColorGradient.SetKeys({{Color(0, 1, 0), 0}, {Color(0, 1, 0), 1}}, {{1, 0}, {1, 1}});
    // 31 points from x = -2 to x = 1, spaced at about the minimum vertex distance.
    for (int i = 0; i <= 30; ++i) {
        o->SetPosition({-2.0f + i * 0.1f, 0, 0});
        // No loop runs here, so the clock is moved by hand to give each recorded point its own
        // time.
        Time::GameTime += 0.02;
        t->Record();
    }
    std::vector<uint8_t> px = Render();
    for (float x : {-1.8f, -0.5f, 0.7f}) {
        Color c = At(px, {x, 0, 0});
        EXPECT_GT(c.g, 0.9f) << x;
        EXPECT_LT(c.r, 0.05f) << x;
        // The ribbon reaches 0.2 to either side of its line.
        EXPECT_LT(At(px, {x, 0.5f, 0}).g, 0.05f) << x;  // only 0.4 wide
    }
    EXPECT_LT(At(px, {2.0f, 0, 0}).g, 0.05f);  // nothing ahead of the object
}

}  // namespace
}  // namespace tw
