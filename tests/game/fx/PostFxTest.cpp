/*
 * Checks the sizes of the three render targets, the look given to each kind of map, and the
 * brightness setting as it comes out in rendered pixels. The size test is pure arithmetic on a
 * static method. The other two register the game shaders first, then add a PostFx to an object in
 * a Loop's scene and drive it directly, through Apply or OnRenderImage. The pixel test also goes
 * through SaveData, which carries the settings from the test to the effect.
 */
#include "game/fx/PostFx.h"

#include <gtest/gtest.h>

#include "engine/Loop.h"
#include "engine/render/Texture2D.h"
#include "game/core/MapInfo.h"
#include "game/fx/GameShaders.h"
#include "game/progress/SaveData.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/support/TempDataDir.h"

namespace tw {
namespace {

TEST(PostFx, TargetSizesQuarterThenHalveAndQuarter) {
    struct Case {
        int w, h;
        PostFx::Sizes want;
    };
    // Integer division rounds down and no side falls below 1. For 1920x1080 the first target is
    // 480x270, and the next two are its half and quarter, so 270 gives 135 and then 67. For 16x6
    // the height is already 1 at the first step and stays there.
    for (const Case& c : std::vector<Case>{
             {1920, 1080, {480, 270, 240, 135, 120, 67}},
             {1280, 720, {320, 180, 160, 90, 80, 45}},
             {2, 2, {1, 1, 1, 1, 1, 1}},
             {1, 1, {1, 1, 1, 1, 1, 1}},
             {16, 6, {4, 1, 2, 1, 1, 1}},
         }) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        PostFx::Sizes s = PostFx::TargetSizes(c.w, c.h);
        EXPECT_EQ(s.w1, c.want.w1);
        EXPECT_EQ(s.h1, c.want.h1);
        EXPECT_EQ(s.w2, c.want.w2);
        EXPECT_EQ(s.h2, c.want.h2);
        EXPECT_EQ(s.w3, c.want.w3);
        EXPECT_EQ(s.h3, c.want.h3);
    }
}

TEST(PostFx, DayAndNightLooks) {
    RegisterGameShaders();
    Loop loop;
    PostFx* fx = loop.GetScene().Create("Cam")->Add<PostFx>();
    EXPECT_NE(fx->Mat(), nullptr);
    EXPECT_FLOAT_EQ(fx->Bloom, 0.6f) << "creation values";
    EXPECT_FLOAT_EQ(fx->Saturation, 1.12f);

    // The catalogue index picks the look, so reordering the maps breaks these expectations.
    fx->Apply(MapInfo::All()[2]);  // day, graded
    EXPECT_FLOAT_EQ(fx->Bloom, 0.3f);
    EXPECT_FLOAT_EQ(fx->Threshold, 0.93f);
    EXPECT_FLOAT_EQ(fx->Saturation, 0.98f);
    EXPECT_FLOAT_EQ(fx->Contrast, 1.08f);
    EXPECT_FLOAT_EQ(fx->Vignette, 0.35f);
    EXPECT_EQ(fx->Tint, Color(1.04f, 1, 0.95f, 1));

    fx->Apply(MapInfo::All()[6]);  // night, graded
    EXPECT_FLOAT_EQ(fx->Bloom, 0.6f);
    EXPECT_FLOAT_EQ(fx->Threshold, 0.78f);
    EXPECT_FLOAT_EQ(fx->Saturation, 1.1f);
    EXPECT_FLOAT_EQ(fx->Contrast, 1.1f);
    EXPECT_FLOAT_EQ(fx->Vignette, 0.55f);
    EXPECT_EQ(fx->Tint, Color(1.08f, 0.95f, 0.92f, 1));

    fx->Apply(MapInfo::All()[0]);  // grade alpha 0: no tint
    EXPECT_EQ(fx->Tint, Color(1, 1, 1, 1));
}

// The brightness setting darkens the picture with the effects on and with them off; at 100 %
// with them off the picture passes untouched.
TEST(PostFx, BrightnessAppliesWithTheEffectsOff) {
    if (!test::SharedWindow()) GTEST_SKIP() << "no GLES 3 context";
    TempDataDir data;
    RegisterGameShaders();
    Loop loop;
    PostFx* fx = loop.GetScene().Create("Cam")->Add<PostFx>();
    ASSERT_NE(fx->Mat(), nullptr);
    auto tex = Texture2D::Create(4, 4, false);
    std::vector<uint8_t> px;
    // Sixteen equal pixels fill the 4x4 texture, so filtering between neighbours cannot change the
    // colour read at (1, 1).
    for (int i = 0; i < 16; ++i) px.insert(px.end(), {200, 160, 80, 255});
    tex->SetPixels32(px);
    auto src = RenderTexture::Create(4, 4, 0);
    auto dst = RenderTexture::Create(4, 4, 0);
    Graphics::Blit(tex.get(), src.get());
    // The reference is read back from the source target, so whatever the first blit does to the
    // colour is already in it.
    const Color in = test::Read(*src).At(1, 1);

    struct Case {
        bool effects;
        int level;
    };
    for (Case c : {Case{false, 0}, Case{false, 1}, Case{false, 2}, Case{true, 0}, Case{true, 2}}) {
        SCOPED_TRACE(std::to_string(c.effects) + " " + std::to_string(c.level));
        SaveData::SetPostEffects(c.effects);
        SaveData::SetBrightnessIndex(c.level);
        fx->OnRenderImage(src.get(), dst.get());
        const Color out = test::Read(*dst).At(1, 1);
        const float want = SaveData::BrightnessLevels[c.level];
        if (!c.effects) {
            // One and a half steps of an 8-bit channel leave room for rounding.
            EXPECT_NEAR(out.r, in.r * want, 1.5f / 255);
            EXPECT_NEAR(out.g, in.g * want, 1.5f / 255);
            EXPECT_NEAR(out.b, in.b * want, 1.5f / 255);
        } else {
            const float ratio = test::Brightness(out) / test::Brightness(in);
            EXPECT_NEAR(ratio, want, 0.12f);  // graded too, so only about
        }
    }
}

}  // namespace
}  // namespace tw
