// The stylised surface shader on the real GL path: glowing colours keep their hue.
#include <gtest/gtest.h>

#include <cmath>

#include "game/world/Gfx.h"
#include "tests/engine/render/RenderFixture.h"

namespace tw::test {
namespace {

// Lit windows, the circus garland's lamps and a finish flag glow over the sunlit colour they
// already have: the sum passes 1 in every channel, and clamped channel by channel every one
// of them rendered white. The centre of each glowing cube must keep the hue and most of the
// saturation of its colour.
TEST(GameShaders, GlowingColoursKeepTheirHue) {
    if (!SharedWindow()) GTEST_SKIP() << "no GLES 3 context";
    World w;
    w.cube->SetActive(false);
    struct Case {
        const char* what;
        Color c;
        float glow;
    };
    const Case cases[] = {
        {"lit window", ParseHex("#FFD27A"), 1.1f},
        {"red lamp", HSVToRGB(0.0f, 0.5f, 1), 1.8f},
        {"green lamp", HSVToRGB(0.33f, 0.5f, 1), 1.8f},
        {"blue lamp", HSVToRGB(0.66f, 0.5f, 1), 1.8f},
        {"flag", ParseHex("#FF4F7B"), 0.6f},
    };
    const int n = static_cast<int>(std::size(cases));
    std::vector<Vec3> at;
    for (int i = 0; i < n; ++i) {
        at.push_back({-3.2f + 1.6f * i, 1.6f, 0});
        w.Prim(PrimitiveType::Cube, at.back(), Vec3(1.0f), Gfx::Mat(cases[i].c, cases[i].glow));
    }
    auto frame = RenderTexture::Create(320, 180, 24);
    RenderPipeline pipeline;
    pipeline.Render(w.scene, *frame);
    Pixels px = Read(*frame);
    px.Save("render_glow.png");
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].what);
        Color got = px.At(w.camera->WorldToScreenPoint(at[i] + Vec3(0, 0, -0.5f)));
        float h, s, v, wantH, wantS, wantV;
        RGBToHSV(got, h, s, v);
        RGBToHSV(cases[i].c, wantH, wantS, wantV);
        EXPECT_LT(std::fabs(DeltaAngle(h * 360, wantH * 360)), 12.0f)
            << got.r << " " << got.g << " " << got.b;
        EXPECT_GT(s, 0.75f * wantS) << got.r << " " << got.g << " " << got.b;
        EXPECT_GT(v, 0.9f) << "and it glows";
    }
}

}  // namespace
}  // namespace tw::test
