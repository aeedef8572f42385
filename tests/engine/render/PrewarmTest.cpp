// Steady pacing: once a track is prewarmed, its frames build no shader program, even for
// objects that were hidden at the start and shaders nothing used yet.
#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "engine/render/GraphicsDevice.h"
#include "engine/render/Quality.h"
#include "tests/engine/render/RenderFixture.h"

namespace tw::test {
namespace {

Shader* CopyOf(const char* name, const char* as) {
    ShaderDesc d = Shader::Find(name)->Desc();
    d.Name = as;
    return Shader::Register(std::move(d));
}

TEST(Prewarm, LaterFramesLinkNoProgram) {
    Window* window = SharedWindow();
    if (!window) GTEST_SKIP() << "no GLES 3 context";
    GraphicsDevice& device = GraphicsDevice::Current();
    World w;
    // Shaders this device has never built: one on an object hidden at the start, one that
    // only comes into use later, as the sky.
    Shader* hiddenShader = CopyOf(GameShaders::Stylized, "Test/Prewarm/Hidden");
    Shader* laterSky = CopyOf(GameShaders::SkyGradient, "Test/Prewarm/Sky");
    Object* hidden =
        w.Prim(PrimitiveType::Sphere, {1.5f, 0.5f, 0}, {1, 1, 1}, Material::Create(hiddenShader));
    hidden->SetActive(false);

    RenderPipeline pipeline;
    RenderTexture& frame = window->Frame();
    pipeline.Prewarm(w.scene, frame);
    long links = device.ProgramLinks();
    EXPECT_GT(links, 0);

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"the first frame", [] {}},
        {"the hidden object shows", [&] { hidden->SetActive(true); }},
        {"a sky of a shader nothing used",
         [&] {
             auto sky = std::make_shared<Material>(*w.sky);
             sky->SetShader(laterSky);
             RenderSettings::Skybox = sky;
         }},
        {"shadows off", [&] { w.sun->Shadows = LightShadows::None; }},
    };
    for (const Step& s : steps) {
        s.change();
        pipeline.Render(w.scene, frame);
        EXPECT_EQ(device.ProgramLinks(), links) << s.what;
    }
    Pixels px = Read(frame);
    EXPECT_GT(Brightness(px.At(px.width / 2, px.height - 1)), 0.3f) << "the frame was drawn";

    // A shader registered after the prewarm is built before the frame that first meets it.
    CopyOf(GameShaders::Stylized, "Test/Prewarm/Late");
    pipeline.Render(w.scene, frame);
    long afterLate = device.ProgramLinks();
    EXPECT_GT(afterLate, links);
    pipeline.Render(w.scene, frame);
    EXPECT_EQ(device.ProgramLinks(), afterLate);
}

// Warming every level the automatic quality may switch to leaves the pipeline at its own: the
// frame after is the one a plain warm-up gives, and switching through the levels builds nothing.
TEST(Prewarm, EveryLevelWarmedLeavesThePipelineAtItsOwn) {
    Window* window = SharedWindow();
    if (!window) GTEST_SKIP() << "no GLES 3 context";
    GraphicsDevice& device = GraphicsDevice::Current();
    RenderTexture& frame = window->Frame();
    const QualityLevel& own = Quality::Levels[2];
    auto picture = [&](bool everyLevel) {
        World w;
        RenderPipeline pipeline;
        pipeline.SetQuality(own);
        pipeline.Prewarm(w.scene, frame,
                         everyLevel ? std::span<const QualityLevel>(Quality::Levels)
                                    : std::span<const QualityLevel>());
        EXPECT_EQ(pipeline.GetQuality(), own);
        EXPECT_EQ(pipeline.ShadowMapSize, own.ShadowMapSize);
        pipeline.Render(w.scene, frame);
        Pixels px = Read(frame);
        if (everyLevel) {
            const long links = device.ProgramLinks();
            for (const QualityLevel& level : Quality::Levels) {
                pipeline.SetQuality(level);
                pipeline.Render(w.scene, frame);
            }
            EXPECT_EQ(device.ProgramLinks(), links);
        }
        return px;
    };
    const Pixels plain = picture(false);
    const Pixels warmed = picture(true);
    ASSERT_EQ(plain.rgba.size(), warmed.rgba.size());
    EXPECT_TRUE(plain.rgba == warmed.rgba);
}

// The warm-up in pieces: the first frame builds only what it shows; one piece a call
// afterwards builds the rest, so that the frames after it build nothing, at any level.
TEST(Prewarm, TheFirstFrameComesFirstAndThePiecesFinishTheWarmUp) {
    Window* window = SharedWindow();
    if (!window) GTEST_SKIP() << "no GLES 3 context";
    GraphicsDevice& device = GraphicsDevice::Current();
    RenderTexture& frame = window->Frame();
    const QualityLevel& own = Quality::Levels[2];
    const Pixels plain = [&] {
        World w;
        RenderPipeline pipeline;
        pipeline.SetQuality(own);
        pipeline.Prewarm(w.scene, frame);
        pipeline.Render(w.scene, frame);
        return Read(frame);
    }();

    World w;
    Shader* hiddenShader = CopyOf(GameShaders::Stylized, "Test/Prewarm/PieceHidden");
    Object* hidden =
        w.Prim(PrimitiveType::Sphere, {1.5f, 0.5f, 0}, {1, 1, 1}, Material::Create(hiddenShader));
    hidden->SetActive(false);
    RenderPipeline pipeline;
    pipeline.SetQuality(own);
    pipeline.PrewarmFirst(w.scene, frame, Quality::Levels);
    const Pixels first = Read(frame);
    ASSERT_EQ(first.rgba.size(), plain.rgba.size());
    EXPECT_TRUE(first.rgba == plain.rgba) << "the first frame is the frame a whole warm-up gives";
    const long firstLinks = device.ProgramLinks();
    const RenderStats firstStats = pipeline.LastStats();
    EXPECT_GT(firstStats.DrawCalls, 0);
    EXPECT_TRUE(pipeline.Warming());

    int pieces = 0;
    while (pipeline.WarmMore(w.scene, frame)) {
        ++pieces;
        EXPECT_EQ(pipeline.GetQuality(), own) << "piece " << pieces;
        EXPECT_EQ(pipeline.LastStats().DrawCalls, firstStats.DrawCalls)
            << "piece " << pieces << ": the counts stay the last frame's";
        ASSERT_LT(pieces, 100);
    }
    EXPECT_FALSE(pipeline.Warming());
    EXPECT_GE(pieces, Quality::Count) << "the hidden materials, then a frame at each other level";
    EXPECT_GT(device.ProgramLinks(), firstLinks) << "the hidden object's shader came later";

    const long links = device.ProgramLinks();
    hidden->SetActive(true);
    for (const QualityLevel& level : Quality::Levels) {
        pipeline.SetQuality(level);
        pipeline.Render(w.scene, frame);
    }
    EXPECT_EQ(device.ProgramLinks(), links);
}

// A shader started early is built once: its first use finishes it (a broken one is still
// found broken), and starting it again builds nothing.
TEST(Prewarm, ShadersStartedEarlyAreBuiltOnce) {
    Window* window = SharedWindow();
    if (!window) GTEST_SKIP() << "no GLES 3 context";
    GraphicsDevice& device = GraphicsDevice::Current();
    World w;  // registers the game's shaders
    Shader* good = CopyOf(GameShaders::Stylized, "Test/Prewarm/Started");
    ShaderDesc broken;
    broken.Name = "Test/Prewarm/StartedBroken";
    broken.Passes.push_back({"P", "void main() { this is not glsl }", "void main() {}", {}});
    Shader* bad = Shader::Register(broken);

    const long before = device.ProgramLinks();
    device.StartBuilding(*good);
    device.StartBuilding(*bad);
    const long started = device.ProgramLinks();
    EXPECT_EQ(started - before, good->PassCount() + bad->PassCount());
    EXPECT_TRUE(good->IsSupported());
    EXPECT_FALSE(bad->IsSupported());
    device.StartBuilding(*good);
    device.StartBuilding(*bad);
    EXPECT_TRUE(good->IsSupported());
    EXPECT_EQ(device.ProgramLinks(), started);
}

}  // namespace
}  // namespace tw::test
