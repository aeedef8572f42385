// The athlete drawn by the real renderer: standing, in the star and quarter-twisted, in two
// looks, from the game's side view, from three-quarters and from the front; the blob shadows;
// and a gallery of every hat, face item and hair style. The PNGs stay in the build folder for
// people to look at.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Loop.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "game/athlete/BlobShadow.h"
#include "game/world/Gfx.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/game/athlete/VisualFixture.h"

namespace tw::test {
namespace {

constexpr float Dt = 1.0f / 60.0f;
// Also the camera's clear colour, so a pixel far enough from it shows that something was drawn
// there.
const Color Background = ParseHex("#CFEAFB");
const Color Grass = ParseHex("#6CC24A");

// Direction cosine of two colours: how alike their hues are, whatever the lighting.
float Alike(Color a, Color b) {
    // Scaling a colour leaves its direction alone: (0.8, 0.4, 0.2) and (0.4, 0.2, 0.1) compare as
    // 1. Pure black has no direction, so neither argument may be black.
    Vec3 u(a.r, a.g, a.b), v(b.r, b.g, b.b);
    return glm::dot(glm::normalize(u), glm::normalize(v));
}

// Sets up a lit scene with a grass floor and renders it off screen. A test adds figures, aims the
// camera with View, takes a picture with Frame, then probes it with At, which needs the camera
// still where that picture was taken.
class PlayerVisualRender : public ::testing::Test {
protected:
    void SetUp() override {
        window = SharedWindow();
        // The skip leaves SetUp here and the test body does not run, but TearDown still does.
        if (!window) GTEST_SKIP() << "no GLES 3 context";
        RenderSettings::Reset();
        RegisterGameShaders();
        Color ambient = ParseHex("#9AA6B8");
        RenderSettings::AmbientSkyColor = ambient * 0.7f;
        RenderSettings::AmbientEquatorColor = ambient * 0.6f;
        RenderSettings::AmbientGroundColor = ambient * 0.45f;

        Scene& scene = loop.GetScene();
        Object* cam = scene.Create("Main Camera");
        cam->tag = Camera::MainTag;
        camera = cam->Add<Camera>();
        camera->FieldOfView = 40;
        camera->ClearFlags = CameraClearFlags::SolidColor;
        camera->BackgroundColor = Background;

        Object* s = scene.Create("Sun");
        s->SetEuler({50, -30, 0});
        sun = s->Add<Light>();
        sun->Color = ParseHex("#FFF2D6");
        sun->Intensity = 0.85f;
        sun->Shadows = LightShadows::Soft;
        sun->ShadowStrength = 0.55f;
        RenderSettings::Sun = sun;

        Gfx::Prim(PrimitiveType::Cube, nullptr, {0, -0.5f, 2}, {30, 1, 12}, Grass, true);
        // Reads target anew on each call, so a test may put another texture there and the next
        // frame is drawn into it.
        loop.Render = [this] {
            if (target) pipeline.Render(loop.GetScene(), *target);
        };
    }
    // Runs before the fixture's members are destroyed, so the settings are reset while the light
    // they point to still exists.
    void TearDown() override { RenderSettings::Reset(); }

    Figure& Add(Vec3 feet, const Skin& skin) {
        // Each figure has its own heap allocation, so the reference returned and the pointer held
        // by the blob's lambda stay good when the vector grows.
        figures.push_back(std::make_unique<Figure>(loop.GetScene(), feet, skin));
        Figure* f = figures.back().get();
        BlobShadow* blob = loop.GetScene().Create("Shadow")->Add<BlobShadow>();
        blob->Target = [f]() -> std::optional<Vec3> { return f->Of(PartId::Torso)->Position(); };
        shadows.push_back(blob);
        return *f;
    }
    // The lambdas in the blobs read the figures, so both go together with no frame in between; the
    // vectors are emptied last because the loops still need their pointers.
    void Clear() {
        for (auto& f : figures) loop.GetScene().DestroyImmediate(f->Player);
        for (BlobShadow* b : shadows) loop.GetScene().DestroyImmediate(b->GetObject());
        figures.clear();
        shadows.clear();
    }
    void View(Vec3 eye, Vec3 at) {
        camera->GetObject()->SetPosition(eye);
        camera->GetObject()->SetRotation(LookRotation(at - eye));
    }
    // Runs one whole loop step, so poses set just before it reach the drawn bones, then reads the
    // pixels back. Unlike the render callback, it needs a target that is not null.
    Pixels Frame(const std::string& png = "") {
        loop.Frame(Dt);
        Pixels px = Read(*target);
        if (!png.empty()) px.Save(png);
        return px;
    }
    Vec3 Screen(Vec3 world) const { return camera->WorldToScreenPoint(world); }
    Color At(const Pixels& px, Vec3 world) const { return px.At(Screen(world)); }

    Window* window = nullptr;
    Loop loop;
    RenderPipeline pipeline;
    std::shared_ptr<RenderTexture> target = RenderTexture::Create(720, 400);
    Camera* camera = nullptr;
    Light* sun = nullptr;
    std::vector<std::unique_ptr<Figure>> figures;
    std::vector<BlobShadow*> shadows;
};

TEST_F(PlayerVisualRender, StandingStarAndTwistInTwoLooks) {
    struct Look {
        const char* Name;
        Skin Dress;
    };
    const Look looks[] = {
        {"default", SkinOf(0, 0, 0, 0, 0, 0, 0)},
        // Fire outfit, ponytail in red, cap, high tops, dark glasses.
        {"fire", SkinOf(3, 4, 3, 1, 3, 1, 3)},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.Name);
        Clear();
        Figure& standing = Add({-1.8f, 0, 0}, look.Dress);
        Figure& star = Add({0, 0, 0}, look.Dress);
        Figure& twist = Add({1.8f, 0, 0}, look.Dress);
        star.StarPose();
        // StarPose moves the bodies; this turns the drawn limbs by their full spread out of the
        // body's plane.
        star.Visual->Star = 1;
        twist.Visual->Twist = 90;
        std::string name = std::string("athlete_") + look.Name;

        View({0, 1.2f, -7.5f}, {0, 0.95f, 0});
        Pixels side = Frame(name + "_side.png");
        View({-4.5f, 2.6f, -5.5f}, {0, 0.9f, 0});
        Frame(name + "_three_quarter.png");

        // The shirt shows the outfit's main colour.
        for (Figure* f : {&standing, &twist}) {
            // From the torso's middle, 0.2 up and 0.15 toward the side camera, to probe the front
            // of the shirt.
            Vec3 chest = f->Of(PartId::Torso)->Position() + Vec3(0, 0.2f, -0.15f);
            // The three-quarter picture moved the camera. It must be back where the side picture
            // was taken, or At would project the chest to the wrong pixel; the shoulder check
            // below relies on this view too.
            View({0, 1.2f, -7.5f}, {0, 0.95f, 0});
            Color shirt = At(side, chest);
            EXPECT_GT(Alike(shirt, look.Dress.Outfit.A), 0.97f)
                << shirt.r << " " << shirt.g << " " << shirt.b;
        }
        // The twisted figure faces the camera: its far shoulder is now on screen-left.
        Vec3 farShoulder = Screen(twist.Visual->V(PartId::UpperArm1)->Position());
        Vec3 nearShoulder = Screen(twist.Visual->V(PartId::UpperArm0)->Position());
        // Untwisted shoulders lie one behind the other, at nearly the same screen x. A quarter
        // twist sets them 0.4 apart along x, and the sign checks the direction: a twist of -90
        // would make the difference negative.
        EXPECT_GT(farShoulder.x - nearShoulder.x, 20.0f);

        // From the front the star is an X: each hand lies out past its own shoulder.
        standing.Player->SetActive(false);
        twist.Player->SetActive(false);
        View({6, 1.3f, 0}, {0, 1.2f, 0});
        Frame(name + "_star_front.png");
        for (auto [upper, lower] : {std::pair{PartId::UpperArm0, PartId::LowerArm0},
                                    std::pair{PartId::UpperArm1, PartId::LowerArm1}}) {
            float shoulder = Screen(star.Visual->V(upper)->Position()).x;
            float hand = Screen(star.Visual->V(lower)->TransformPoint({0, -0.31f, 0})).x;
            float middle = Screen(star.Of(PartId::Torso)->Position()).x;
            // Positive only when hand and shoulder are on the same side of the torso. With the
            // middle at 360, a shoulder at 380 and a hand at 440 give 80 * 20; a hand crossed over
            // to 300 gives -60 * 20.
            EXPECT_GT((hand - middle) * (shoulder - middle), 0.0f) << "arms crossed";
            EXPECT_GT(std::abs(hand - middle), std::abs(shoulder - middle) + 30.0f);
        }
        standing.Player->SetActive(true);
        twist.Player->SetActive(true);
    }
}

TEST_F(PlayerVisualRender, BlobShadowsDarkenTheGroundUnderTheFigures) {
    for (int i = 0; i < 3; ++i) {
        // Feet at heights 0, 0.8 and 1.6, so the blobs are tested at several distances from the
        // ground.
        Figure& f = Add({-1.8f + 1.8f * static_cast<float>(i), 0.8f * static_cast<float>(i), 0},
                        SkinOf(i, i, i, 0, 0, 0, 0));
        f.StarPose();
    }
    // Without the sun's own shadows, the blobs are what darkens the grass.
    sun->Shadows = LightShadows::None;
    View({0, 7, -4}, {0, 0, 0.5f});
    Pixels with = Frame("athlete_blob_shadows.png");
    for (BlobShadow* b : shadows) {
        // Hiding the quad is not enough: an enabled component would show it again during the next
        // frame.
        b->SetEnabled(false);
        b->Quad()->SetActive(false);
    }
    Pixels without = Frame();
    int darker = 0;
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x)
            if (Brightness(with.At(x, y)) < Brightness(without.At(x, y)) - 0.05f) ++darker;
    // Out of 720 * 400 = 288000 pixels, this is about half a percent.
    EXPECT_GT(darker, 1500);
}

// Every hat, face item and hair style once, heads close up.
TEST_F(PlayerVisualRender, GalleryOfHeads) {
    target = RenderTexture::Create(1200, 300);
    for (int i = 0; i < 9; ++i) {
        // The hat index runs from 0 to 8 without repeating, while the shorter ranges wrap: at i =
        // 8 the second argument is 8 % 7 = 1.
        Skin s = SkinOf(i % 10, i % 7, i % 8, i, i % 8, i, 0);
        Figure& f = Add({-2.4f + 0.6f * static_cast<float>(i), 0, 0}, s);
        f.Visual->Twist = i % 2 ? -35.0f : 35.0f;
    }
    View({0, 1.95f, -5.5f}, {0, 1.7f, 0});
    camera->FieldOfView = 18;
    Pixels px = Frame("athlete_heads.png");
    View({1.8f, 1.9f, -2.0f}, {1.8f, 1.75f, 0});
    Frame("athlete_heads_close.png");
    // Back to the view px was taken from, since the close-up moved the camera; the field of view
    // is still 18, as it was then.
    View({0, 1.95f, -5.5f}, {0, 1.7f, 0});
    for (auto& f : figures) {
        // The point is given in the head bone's own space, so it follows each figure's twist.
        Color head = At(px, f->Visual->V(PartId::Head)->TransformPoint({0.1f, 0.17f, 0}));
        EXPECT_GT(Distance(head, Background), 0.1f) << "a head is drawn";
    }
}

}  // namespace
}  // namespace tw::test
