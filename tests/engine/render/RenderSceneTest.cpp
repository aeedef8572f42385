/*
 * Renders small scenes through RenderPipeline and judges single pixels, colour counts or whole
 * images. The fixture's Render draws into the shared window's frame and returns a copy, so a test
 * can change one setting, render again and compare the two. Scenes come from World when light, fog
 * and sky matter, and from Quads when flat colours on black are enough. Screen positions come from
 * the camera's WorldToScreenPoint, which needs a render beforehand to know the image size. The
 * last test swaps the graphics device for one that draws nothing and then puts the real one back.
 */
#include "engine/render/GraphicsDevice.h"
#include "engine/render/NullDevice.h"
#include "engine/render/ShaderLibrary.h"
#include "tests/engine/render/RenderFixture.h"

namespace tw::test {

class RenderScene : public ::testing::Test {
protected:
    void SetUp() override {
        window = SharedWindow();
        if (!window) GTEST_SKIP() << "no GLES 3 context";
    }
    // Returns a copy of the pixels, so an earlier result stays valid after the shared frame is
    // drawn over. A name in png also saves the picture.
    Pixels Render(Scene& scene, const char* png = nullptr) {
        RenderTexture& frame = window->Frame();
        pipeline.Render(scene, frame);
        Pixels px = Read(frame);
        if (png) px.Save(png);
        return px;
    }
    Window* window = nullptr;
    RenderPipeline pipeline;
};

TEST_F(RenderScene, TopOfTheImageIsTheSkyOrTheClearColour) {
    World w;
    Pixels sky = Render(w.scene, "render_world.png");
    // The sky gradient at the top edge lies between the horizon and the top colour.
    Color top = sky.At(sky.width / 2, sky.height - 1);
    Color h = w.sky->GetColor("_Horizon"), t = w.sky->GetColor("_Top");
    // Tries 21 colours from horizon to top in steps of 0.05 and keeps the smallest distance, so
    // the pixel may match any point of the gradient.
    float best = 1e9f;
    for (int i = 0; i <= 20; ++i) best = std::min(best, Distance(top, Lerp(h, t, i / 20.0f)));
    EXPECT_LT(best, 0.04f) << "top pixel " << top.r << " " << top.g << " " << top.b;
    EXPECT_GT(Distance(top, t), 0.02f) << "a gradient, not a flat clear";

    w.camera->ClearFlags = CameraClearFlags::SolidColor;
    w.camera->BackgroundColor = Color(0.8f, 0.2f, 0.6f, 1);
    Pixels solid = Render(w.scene);
    EXPECT_LT(Distance(solid.At(solid.width / 2, solid.height - 1), w.camera->BackgroundColor),
              0.01f);

    // Without a sky material the skybox camera clears to its background colour.
    w.camera->ClearFlags = CameraClearFlags::Skybox;
    // Drops only the settings' handle; w.sky still holds the material.
    RenderSettings::Skybox.reset();
    Pixels fallback = Render(w.scene);
    EXPECT_LT(
        Distance(fallback.At(fallback.width / 2, fallback.height - 1), w.camera->BackgroundColor),
        0.01f);
}

TEST_F(RenderScene, MultisampledSceneDrawnInBandsLooksAsInOnePass) {
    // 4x: three bands of rows (the last one shorter) against one pass of the whole frame,
    // with shapes across the band edges, a transparent one, the sky and the shadows.
    World w;
    w.Prim(PrimitiveType::Cylinder, {-2, 1.5f, 1}, {0.6f, 3, 0.6f},
           World::Lit(ParseHex("#3B7BFF")));
    w.Prim(PrimitiveType::Sphere, {2.2f, 1.2f, 2}, Vec3(1.8f), World::Lit(ParseHex("#FFC93C")));
    auto glass = Material::Create(Shader::Find(ShaderLibrary::SpriteShader));
    glass->SetColor(Color(0.2f, 1, 0.4f, 0.5f));
    w.Prim(PrimitiveType::Quad, {0.6f, 1.4f, -1}, Vec3(2.5f), glass);
    RenderSettings::AntiAliasing = 4;
    auto frame = RenderTexture::Create(321, 181, 0);  // 181 rows: bands of 61, 61 and 59

    GraphicsDevice& device = GraphicsDevice::Current();
    // Empties the pool before the starting byte count is taken, so targets left by earlier tests
    // can neither inflate it nor be reused unnoticed.
    RenderTexture::ReleaseAllTemporaries();
    size_t base = device.ColorTargetBytes();
    ASSERT_EQ(pipeline.StripCount(4), 3);
    pipeline.Render(w.scene, *frame);
    double bytesPerPixel = static_cast<double>(device.ColorTargetBytes() - base) / (321.0 * 181);
    Pixels banded = Read(*frame);

    RenderPipeline onePass;
    // At 32 bytes per pixel the budget covers the colour and depth of all four samples for the
    // whole frame, so one strip is enough.
    onePass.MaxMultisampleBytesPerPixel = 32;
    ASSERT_EQ(onePass.StripCount(4), 1);
    onePass.Render(w.scene, *frame);
    Pixels whole = Read(*frame);

    ASSERT_EQ(banded.rgba.size(), whole.rgba.size());
    size_t differing = 0;
    int worst = 0;
    // Compares byte by byte and ignores differences up to 2. The image has 321 * 181 * 4 = 232404
    // bytes, so fewer than 116 of them may differ by more.
    for (size_t i = 0; i < banded.rgba.size(); ++i) {
        int d = std::abs(int(banded.rgba[i]) - int(whole.rgba[i]));
        differing += d > 2;
        worst = std::max(worst, d);
    }
    // Rounding at the band edges may move a sample or two, nothing more.
    EXPECT_LT(differing, banded.rgba.size() / 2000) << "worst channel difference " << worst;
    // The frame, a band's multisampled colour and depth, its resolve: 4 + 32 / 3 + 4 / 3.
    EXPECT_LT(bytesPerPixel, 16.5);
    banded.Save("render_bands.png");
}

TEST_F(RenderScene, SunShadowDarkensTheGroundBehindTheCube) {
    World w;
    Render(w.scene);  // sets the camera's pixel size
    // With the sun at Euler (50, -30, 0) the cube's shadow falls toward -x and +z.
    Vec3 shadowed = w.camera->WorldToScreenPoint({-0.75f, 0, 1.0f});
    Vec3 lit = w.camera->WorldToScreenPoint({2.5f, 0, 1.0f});
    Pixels px = Render(w.scene, "render_shadow.png");
    float dark = Brightness(px.At(shadowed)), bright = Brightness(px.At(lit));
    EXPECT_LT(dark, bright * 0.85f) << "shadow " << dark << " lit " << bright;

    // Two controls: first the sun casts no shadow, then the cube does not. In both the dark point
    // must become as bright as the lit one, so neither the ground nor its angle explains the
    // difference.
    w.sun->Shadows = LightShadows::None;
    Pixels off = Render(w.scene);
    EXPECT_NEAR(Brightness(off.At(shadowed)), bright, 0.03f) << "no shadow when the sun casts none";

    w.sun->Shadows = LightShadows::Soft;
    w.cube->Get<MeshRenderer>()->CastShadows = false;
    Pixels noCaster = Render(w.scene);
    EXPECT_NEAR(Brightness(noCaster.At(shadowed)), bright, 0.03f) << "the cube cast that shadow";
}

TEST_F(RenderScene, FogPullsFarObjectsToTheFogColour) {
    World w;
    w.cube->SetActive(false);
    auto mat = World::Lit(ParseHex("#E5322D"));
    // With the camera at z = -9 this cube is about 11 away, short of the fog start at 35. The far
    // one is about 104 away, most of the way to the fog end at 120.
    Object* nearCube = w.Prim(PrimitiveType::Cube, {-2, 1, 2}, {1.5f, 2, 1.5f}, mat);
    Object* farCube = w.Prim(PrimitiveType::Cube, {8, 6, 95}, {8, 12, 8}, mat);
    Render(w.scene);
    Pixels px = Render(w.scene, "render_fog.png");
    Color nearC = px.At(w.camera->WorldToScreenPoint(nearCube->Position()));
    Color farC = px.At(w.camera->WorldToScreenPoint(farCube->Position()));
    Color fog = RenderSettings::FogColor;
    EXPECT_LT(Distance(farC, fog), Distance(nearC, fog) * 0.5f);

    RenderSettings::Fog = false;
    Pixels clear = Render(w.scene);
    Color farClear = clear.At(w.camera->WorldToScreenPoint(farCube->Position()));
    // The same cube is measured with and without fog, so its paint and lighting cannot account for
    // the change.
    EXPECT_GT(Distance(farClear, fog), Distance(farC, fog) + 0.2f)
        << "fog off: the far cube keeps its colour";
}

// Unlit quads (facing -z, toward the camera) in solid colours on black.
struct Quads {
    Scene scene;
    Camera* camera;
    // Each quad gets a material of its own, so its colour belongs to it alone.
    Object* Quad(Vec3 pos, Color c, Vec3 euler = Vec3(0.0f)) {
        Object* o = scene.Create("Quad");
        o->SetPosition(pos);
        o->SetEuler(euler);
        auto m = Material::Create(Shader::Find(ShaderLibrary::FallbackShader));
        m->SetColor(c);
        o->Add<MeshRenderer>(Mesh::Primitive(PrimitiveType::Quad), m);
        return o;
    }
    Quads() {
        // Clears fog, sky and antialiasing that an earlier test may have left in the global
        // settings.
        RenderSettings::Reset();
        Object* cam = scene.Create("Camera");
        cam->SetPosition({0, 0, -10});
        camera = cam->Add<Camera>();
        camera->ClearFlags = CameraClearFlags::SolidColor;
        camera->BackgroundColor = Color::Black();
    }
};

TEST_F(RenderScene, CameraAtMinusZSeesPlusXOnTheRightAndPlusYUp) {
    Quads q;
    q.Quad({3, 0, 0}, {1, 0, 0, 1});
    q.Quad({0, 2.5f, 0}, {0, 1, 0, 1});
    q.Quad({-3, 0, 0}, {0, 0, 1, 1}, {0, 180, 0});  // turned away: culled
    Pixels px = Render(q.scene, "render_axes.png");
    int redLeft = 0, redRight = 0, greenUp = 0, greenDown = 0, blue = 0;
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x) {
            Color c = px.At(x, y);
            // Counts pixels by colour and image half. Row 0 is the bottom, so a small y means
            // down; a mirrored or flipped picture would put counts in redLeft or greenDown.
            if (c.r > 0.9f && c.g < 0.1f) (x < px.width / 2 ? redLeft : redRight)++;
            if (c.g > 0.9f && c.r < 0.1f) (y < px.height / 2 ? greenDown : greenUp)++;
            if (c.b > 0.5f) ++blue;
        }
    EXPECT_GT(redRight, 50);
    EXPECT_EQ(redLeft, 0);
    EXPECT_GT(greenUp, 50);
    EXPECT_EQ(greenDown, 0);
    EXPECT_EQ(blue, 0) << "back faces are culled";
}

TEST_F(RenderScene, PointLightLightsWithinItsRange) {
    World w;
    w.sun->SetEnabled(false);
    RenderSettings::Sun = Ref<Light>();
    // Almost black ambient, no sun and no sky leave the lamp as the only strong light, so
    // brightness measures its reach.
    RenderSettings::AmbientSkyColor = RenderSettings::AmbientEquatorColor =
        RenderSettings::AmbientGroundColor = Color(0.05f, 0.05f, 0.05f, 1);
    RenderSettings::Skybox.reset();
    w.cube->SetActive(false);
    Object* lamp = w.scene.Create("Lamp");
    lamp->SetPosition({-2, 1, 2});
    Light* point = lamp->Add<Light>(LightType::Point);
    // The point under the lamp is 1 away from it; the other is sqrt(5 * 5 + 1) = 5.1 away, beyond
    // the range of 3.
    point->Range = 3;
    point->Intensity = 2;
    Render(w.scene);
    Vec3 under = w.camera->WorldToScreenPoint({-2, 0, 2});
    Vec3 outside = w.camera->WorldToScreenPoint({3, 0, 2});
    Pixels px = Render(w.scene, "render_point.png");
    EXPECT_GT(Brightness(px.At(under)), Brightness(px.At(outside)) + 0.2f);
    EXPECT_LT(Brightness(px.At(outside)), 0.1f) << "nothing beyond the range";
}

TEST_F(RenderScene, BrokenShaderDrawsWithTheFallbackColour) {
    ShaderDesc broken;
    broken.Name = "Test/Broken";
    broken.Properties = {{"_Color", PropertyType::Color, Vec4(1), "white", true}};
    broken.Passes.push_back({"P", "void main() { this is not glsl }", "void main() {}", {}});
    Shader* s = Shader::Register(broken);
    EXPECT_FALSE(s->IsSupported());
    Quads q;
    Object* o = q.Quad({0, 0, 0}, {0, 1, 0, 1});
    o->SetLocalScale(Vec3(4));
    auto m = Material::Create(s);
    // Yellow is neither the property's default white nor the quad's first green, so the pixel
    // proves that this material's own colour reaches the fallback.
    m->SetColor({1, 1, 0, 1});
    o->Get<MeshRenderer>()->SetSharedMaterial(m);
    Pixels px = Render(q.scene);
    EXPECT_LT(Distance(px.At(px.width / 2, px.height / 2), {1, 1, 0, 1}), 0.01f);
}

TEST_F(RenderScene, WithoutGLNothingIsDrawnAndNothingFails) {
    // Install hands back the device it replaces. Keeping it in gl preserves the shared window's
    // device for the tests that follow.
    auto gl = GraphicsDevice::Install(std::make_unique<NullDevice>());
    {
        // The inner scope ends the World and the target while the null device is still installed.
        // The checks inside are EXPECTs, since an early return would skip the Install that brings
        // GL back.
        World w;
        EXPECT_TRUE(Shader::Find(GameShaders::Post)->IsSupported());
        auto rt = RenderTexture::Create(8, 8, 0);
        pipeline.Render(w.scene, *rt);
        EXPECT_EQ(pipeline.LastStats().DrawCalls, 0);
        std::vector<uint8_t> px;
        // Called directly because Read would report the expected false as a failure.
        EXPECT_FALSE(rt->ReadPixels(px));
        Graphics::Blit(rt.get(), rt.get());
        RenderTexture* tmp = RenderTexture::GetTemporary(4, 4);
        EXPECT_NE(tmp, nullptr);
        RenderTexture::ReleaseTemporary(tmp);
    }
    GraphicsDevice::Install(std::move(gl));
}

}  // namespace tw::test
