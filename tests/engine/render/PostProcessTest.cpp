/*
 * Draws through the post-processing passes on a real GL context and reads the pixels back. The
 * fixture prepares a material whose settings leave an image unchanged, so a test changes only the
 * setting it is about. Images go either straight through Blit or through a camera effect that the
 * pipeline calls after drawing the scene. Several tests also compare the number of temporary
 * targets in use with the count taken at setup, which catches a target that was not returned.
 */
#include "engine/render/ImageEffect.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/RenderFixture.h"

namespace tw::test {

class PostProcess : public ::testing::Test {
protected:
    // Skipping here keeps the test body from running, so the tests may use the window and the
    // material without checking them.
    void SetUp() override {
        if (!SharedWindow()) GTEST_SKIP() << "no GLES 3 context";
        RegisterGameShaders();
        // Later checks compare with this count instead of zero, so targets still held elsewhere in
        // the process do not upset them.
        baseline = RenderTexture::TemporariesInUse();
        post = Material::Create(Shader::Find(GameShaders::Post));
        // Neutral grading: the composite must give back its input.
        post->SetFloat("_Bloom", 0);
        post->SetFloat("_Exposure", 1);
        post->SetFloat("_Saturation", 1);
        post->SetFloat("_Contrast", 1);
        post->SetColor("_Tint", Color::White());
        post->SetFloat("_Vignette", 0);
        // A threshold of 0 lets all brightness into the bloom levels, which the averaging check in
        // the first test relies on.
        post->SetFloat("_Threshold", 0);
    }
    // The game's chain: quarter, eighth and sixteenth size, bright/blur/blur, composite.
    void Chain(RenderTexture* src, RenderTexture* dst, Color* firstLevel = nullptr) {
        // A 64 x 64 source gives levels of 16, 8 and 4 pixels a side. For 2 x 2 the division 2 / 4
        // gives 0, and max raises it to 1, since a target needs at least one pixel.
        int w = src->Width(), h = src->Height();
        RenderTexture* t1 = RenderTexture::GetTemporary(std::max(1, w / 4), std::max(1, h / 4));
        RenderTexture* t2 = RenderTexture::GetTemporary(std::max(1, t1->Width() / 2),
                                                        std::max(1, t1->Height() / 2));
        RenderTexture* t3 = RenderTexture::GetTemporary(std::max(1, t1->Width() / 4),
                                                        std::max(1, t1->Height() / 4));
        // Pass 0 extracts the bright parts, pass 1 blurs into the next smaller target, and pass 2
        // combines the source with both blurred levels.
        Graphics::Blit(src, t1, post.get(), 0);
        Graphics::Blit(t1, t2, post.get(), 1);
        Graphics::Blit(t2, t3, post.get(), 1);
        // The first level must be read while it is still held; once released, it may be handed out
        // again with other content.
        if (firstLevel) *firstLevel = Read(*t1).At(0, 0);
        // Both levels stay held until the composite has sampled them, and only then do the
        // releases follow.
        post->SetTexture("_BloomTex", t2);
        post->SetTexture("_BloomTex2", t3);
        Graphics::Blit(src, dst, post.get(), 2);
        RenderTexture::ReleaseTemporary(t1);
        RenderTexture::ReleaseTemporary(t2);
        RenderTexture::ReleaseTemporary(t3);
    }
    std::shared_ptr<Material> post;
    int baseline = 0;
};

TEST_F(PostProcess, TwoByTwoSourceRunsTheChainThroughOneByOneTargets) {
    auto tex = Texture2D::Create(2, 2, false);
    tex->SetPixels32({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    tex->Filter = FilterMode::Point;
    auto src = RenderTexture::Create(2, 2, 0);
    auto dst = RenderTexture::Create(2, 2, 0);
    Graphics::Blit(tex.get(), src.get());
    Pixels in = Read(*src);
    EXPECT_EQ(in.At(0, 0), Color(1, 0, 0, 1));
    EXPECT_EQ(in.At(1, 1), Color(1, 1, 1, 1));

    Color level;
    Chain(src.get(), dst.get(), &level);
    // Each channel is full in two of the four pixels, as red is in the first and the last, so the
    // average is 0.5.
    EXPECT_NEAR(level.r, 0.5f, 0.02f) << "the 1 x 1 level averages all four pixels";
    EXPECT_NEAR(level.g, 0.5f, 0.02f);
    EXPECT_NEAR(level.b, 0.5f, 0.02f);
    Pixels out = Read(*dst);
    // With no bloom and neutral grading the composite has to return its input, although the bloom
    // levels were still computed.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_LT(Distance(out.At(x, y), in.At(x, y)), 0.01f) << x << "," << y;
    EXPECT_EQ(RenderTexture::TemporariesInUse(), baseline) << "every target was returned";

    // Vignette: a flat image gets darker toward the corners, not in the middle.
    auto flat = RenderTexture::Create(64, 64, 0);
    auto flatOut = RenderTexture::Create(64, 64, 0);
    // One grey pixel stretched over 64 x 64 gives a flat image, so any difference in the output
    // comes from the vignette.
    auto grey = Texture2D::Create(1, 1, false);
    grey->SetPixels32({160, 160, 160, 255});
    Graphics::Blit(grey.get(), flat.get());
    post->SetFloat("_Vignette", 0.35f);
    Chain(flat.get(), flatOut.get());
    Pixels v = Read(*flatOut);
    EXPECT_NEAR(v.At(32, 32).r, 160 / 255.f, 0.01f);
    // A strength of 0.35 leaves 65 percent at the corner: 160 / 255 is about 0.63, which drops to
    // about 0.41. The middle of the left edge must lie between corner and centre.
    EXPECT_NEAR(v.At(0, 0).r, 160 / 255.f * 0.65f, 0.03f);
    EXPECT_LT(v.At(0, 32).r, v.At(32, 32).r);
    EXPECT_GT(v.At(0, 32).r, v.At(0, 0).r);
    // Switched off again so that the next checks see only bloom and exposure.
    post->SetFloat("_Vignette", 0);

    post->SetFloat("_Bloom", 1);
    post->SetFloat("_Exposure", 0.5f);
    Chain(src.get(), dst.get());
    Pixels graded = Read(*dst);
    EXPECT_LT(graded.At(1, 1).r, 0.9f) << "exposure applies";
    // The source pixel here is pure red, so any green in it must have come from its neighbours
    // through the bloom levels.
    EXPECT_GT(graded.At(0, 0).g, 0.05f) << "bloom spreads light into the red pixel";
}

// The smoothed composite (for images drawn without multisampling) softens a staircase edge
// and leaves flat areas alone; the plain composite keeps every pixel as it was.
TEST_F(PostProcess, TheSmoothedCompositeBlendsStaircaseEdgesOnly) {
    const int n = 32;
    std::vector<uint8_t> px(static_cast<size_t>(n * n * 4), 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (x > y / 3 + 8) {  // a shallow edge: steps of three rows
                // Only the colour is cleared; alpha keeps its 255. The first black column moves
                // from 9 in row 0 to 19 in row 31, because 31 / 3 is 10 in whole numbers.
                uint8_t* p = &px[static_cast<size_t>((y * n + x) * 4)];
                p[0] = p[1] = p[2] = 0;
            }
    auto tex = Texture2D::Create(n, n, false);
    tex->SetPixels32(px);
    tex->Filter = FilterMode::Point;
    auto src = RenderTexture::Create(n, n, 0);
    Graphics::Blit(tex.get(), src.get());
    // This test does not go through Chain, so it fills the two bloom inputs itself, with black.
    post->SetTexture("_BloomTex", Texture2D::Black());
    post->SetTexture("_BloomTex2", Texture2D::Black());
    auto out = RenderTexture::Create(n, n, 0);
    int between[2] = {0, 0};
    // Pass 2 is the plain composite and pass 3 the smoothed one; pass - 2 turns them into the
    // indexes 0 and 1 of the counters.
    for (int pass : {2, 3}) {
        Graphics::Blit(src.get(), out.get(), post.get(), pass);
        Pixels p = Read(*out);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float v = p.At(x, y).r;
                // The source is pure black and white, so a value in between can only come from
                // blending.
                bool mid = v > 0.05f && v < 0.95f;
                between[pass - 2] += mid;
                // Far from the edge the image is flat: nothing to smooth.
                if (x < 4 || x > 26) {
                    EXPECT_FALSE(mid) << pass << ": " << x << "," << y;
                }
            }
    }
    EXPECT_EQ(between[0], 0) << "the plain composite changes no pixel";
    EXPECT_GT(between[1], n / 2) << "the smoothed one blends along the edge";
}

// A camera effect that darkens the image through the game's composite pass.
class Darken : public ImageEffect {
public:
    // The effect keeps a plain pointer and does not own the material, so the material must outlive
    // it.
    explicit Darken(Material* m) : mat(m) {}
    void OnRenderImage(RenderTexture* src, RenderTexture* dst) override {
        // Recorded for the test, which uses it to see that the effect ran and got an image as wide
        // as the frame.
        sourceWidth = src->Width();
        // This changes the shared material for good: its exposure stays at 0.5 after the effect
        // has run.
        mat->SetFloat("_Exposure", 0.5f);
        Graphics::Blit(src, dst, mat, 2);
    }
    Material* mat;
    int sourceWidth = 0;
};

TEST_F(PostProcess, CameraEffectsRunAfterTheCameraAndReturnTheirTargets) {
    World w;
    w.camera->ClearFlags = CameraClearFlags::SolidColor;
    w.camera->BackgroundColor = Color(0.8f, 0.8f, 0.8f, 1);
    RenderPipeline pipeline;
    RenderTexture& frame = SharedWindow()->Frame();
    pipeline.Render(w.scene, frame);
    // Rows count from the bottom, so this samples the middle of the top row. The plain frame is
    // measured first and serves as the reference for the darkened one.
    float plain = Read(frame).At(frame.Width() / 2, frame.Height() - 1).r;

    // Bloom is 0 from the setup, so the composite can run here without any bloom levels; half
    // exposure should then halve the reference value.
    Darken* effect = w.camera->GetObject()->Add<Darken>(post.get());
    pipeline.Render(w.scene, frame);
    EXPECT_EQ(effect->sourceWidth, frame.Width());
    float dark = Read(frame).At(frame.Width() / 2, frame.Height() - 1).r;
    EXPECT_NEAR(dark, plain * 0.5f, 0.02f);
    // The effect releases nothing itself, so this checks that the pipeline gave back the targets
    // it used around it.
    EXPECT_EQ(RenderTexture::TemporariesInUse(), baseline);

    // A disabled effect must be left out entirely, which brings the first picture back.
    effect->SetEnabled(false);
    pipeline.Render(w.scene, frame);
    EXPECT_NEAR(Read(frame).At(frame.Width() / 2, frame.Height() - 1).r, plain, 0.01f);
}

TEST_F(PostProcess, BlitWithAMaterialThatCannotDrawCopies) {
    ShaderDesc broken;
    broken.Name = "Test/BrokenPost";
    // The fragment source does not compile, so this pass can never be used for drawing.
    broken.Passes.push_back({"P", "", "void main() { nope }", {}});
    Material mat(Shader::Register(broken));
    auto tex = Texture2D::Create(1, 1, false);
    tex->SetPixels32({10, 200, 30, 255});
    auto dst = RenderTexture::Create(1, 1, 0);
    // With an unusable material Blit falls back to a plain copy, so the target gets the source
    // colour and not stale or empty content.
    Graphics::Blit(tex.get(), dst.get(), &mat, 0);
    EXPECT_LT(Distance(Read(*dst).At(0, 0), Color(10 / 255.f, 200 / 255.f, 30 / 255.f, 1)), 0.01f);
}

}  // namespace tw::test

namespace tw::test {

TEST_F(PostProcess, EveryTextureOfAPassReachesItsOwnUnit) {
    // Fresh textures upload while the pass binds them; none may land on another's unit.
    auto src = Texture2D::Create(1, 1, false);
    src->SetPixels32({200, 100, 50, 255});
    // Two separate black textures, where one would give the same picture, so that both are new to
    // the device when the pass binds them.
    auto none = Texture2D::Create(1, 1, false);
    none->SetPixels32({0, 0, 0, 255});
    auto none2 = Texture2D::Create(1, 1, false);
    none2->SetPixels32({0, 0, 0, 255});
    // Bloom is on so that a mix-up shows: black on the source's unit would darken the result, and
    // the source on a bloom unit would brighten it. Bound correctly, black adds nothing and the
    // source colour returns.
    post->SetFloat("_Bloom", 1);
    post->SetTexture("_BloomTex", none);
    post->SetTexture("_BloomTex2", none2);
    auto dst = RenderTexture::Create(1, 1, 0);
    Graphics::Blit(src.get(), dst.get(), post.get(), 2);
    EXPECT_LT(Distance(Read(*dst).At(0, 0), {200 / 255.f, 100 / 255.f, 50 / 255.f, 1}), 0.01f);
}

// The game's look in one picture: the world with sky, shadows, fog, glowing bulbs and the full
// post chain (bloom, grading, vignette).
class GamePost : public ImageEffect {
public:
    // The material belongs to the caller and must live as long as the camera may still render with
    // this effect.
    explicit GamePost(Material* m) : mat(m) {}
    void OnRenderImage(RenderTexture* s, RenderTexture* d) override {
        // Repeats the fixture's chain inside a camera effect. For the 960 x 540 frame below the
        // levels are 240 x 135, 120 x 67 and 60 x 33, with halves rounded down.
        int w = s->Width(), h = s->Height();
        RenderTexture* t1 = RenderTexture::GetTemporary(std::max(1, w / 4), std::max(1, h / 4));
        RenderTexture* t2 = RenderTexture::GetTemporary(std::max(1, t1->Width() / 2),
                                                        std::max(1, t1->Height() / 2));
        RenderTexture* t3 = RenderTexture::GetTemporary(std::max(1, t1->Width() / 4),
                                                        std::max(1, t1->Height() / 4));
        Graphics::Blit(s, t1, mat, 0);
        Graphics::Blit(t1, t2, mat, 1);
        Graphics::Blit(t2, t3, mat, 1);
        mat->SetTexture("_BloomTex", t2);
        mat->SetTexture("_BloomTex2", t3);
        // The pipeline goes on with what is in d, so the last pass has to write there; the three
        // levels are released only afterwards.
        Graphics::Blit(s, d, mat, 2);
        RenderTexture::ReleaseTemporary(t1);
        RenderTexture::ReleaseTemporary(t2);
        RenderTexture::ReleaseTemporary(t3);
    }
    Material* mat;
};

TEST_F(PostProcess, GameLookWithBloomAndVignette) {
    World w;
    auto body = World::Lit(ParseHex("#2E7DD7"));
    w.Prim(PrimitiveType::Capsule, {2, 1.2f, 0}, {0.35f, 0.45f, 0.35f}, body);
    w.Prim(PrimitiveType::Sphere, {2, 1.95f, 0}, Vec3(0.3f), World::Lit(ParseHex("#F2C9A0")));
    w.Prim(PrimitiveType::Capsule, {1.9f, 0.45f, 0}, {0.15f, 0.35f, 0.15f}, body);
    w.Prim(PrimitiveType::Capsule, {2.1f, 0.45f, 0}, {0.15f, 0.35f, 0.15f}, body);
    auto metal = World::Lit(ParseHex("#9AA0AA"));
    Object* bar = w.Prim(PrimitiveType::Cylinder, {-3, 2.5f, 0}, {0.06f, 1.2f, 0.06f}, metal);
    // A quarter turn about x lays the upright cylinder along z, the direction in which its two
    // posts stand apart.
    bar->SetEuler({90, 0, 0});
    for (float z : {-1.2f, 1.2f})
        w.Prim(PrimitiveType::Cylinder, {-3, 1.25f, z}, {0.08f, 1.25f, 0.08f}, metal);
    auto bulb = World::Lit(ParseHex("#FFF2B0"));
    // Doubling lifts the red channel to 2, well above the bloom threshold of 0.93 set below, so
    // the bulbs glow.
    bulb->SetColor("_Emission", ParseHex("#FFF2B0") * 2.0f);
    for (int i = 0; i < 6; ++i)
        w.Prim(PrimitiveType::Sphere, {-1.5f + i * 0.6f, 0.25f, -1.5f}, Vec3(0.13f), bulb);
    // The cubes run from x = -14, z = 10 to x = 14, z = 66, so they recede into the distance, and
    // i / 8 gives each its own hue.
    for (int i = 0; i < 8; ++i)
        w.Prim(PrimitiveType::Cube, {-14.0f + i * 4, 2.0f, 10.0f + i * 8}, {2, 4, 2},
               World::Lit(HSVToRGB(i / 8.0f, 0.45f, 0.9f)));
    w.camera->GetObject()->Add<GamePost>(post.get());
    post->SetFloat("_Bloom", 0.3f);
    post->SetFloat("_Threshold", 0.93f);
    post->SetFloat("_Saturation", 0.98f);
    post->SetFloat("_Contrast", 1.08f);
    post->SetFloat("_Vignette", 0.35f);

    auto frame = RenderTexture::Create(960, 540, 24);
    RenderPipeline pipeline;
    pipeline.Render(w.scene, *frame);
    Pixels px = Read(*frame);
    // The picture is saved for looking at; the test itself checks only the returned targets and
    // two broad colour relations.
    px.Save("render_game_look.png");
    EXPECT_EQ(RenderTexture::TemporariesInUse(), baseline);
    // The sky is taken from the middle of the top row and the ground from a third of the way up,
    // as row 0 is at the bottom.
    Color sky = px.At(px.width / 2, px.height - 1), ground = px.At(px.width / 2, px.height / 3);
    EXPECT_GT(sky.b, sky.g) << "blue sky on top";
    EXPECT_GT(ground.g, ground.r + 0.2f) << "green ground below";
}

}  // namespace tw::test
