// Steady pacing: once a track is prewarmed, its frames build no shader program, even for
// objects that were hidden at the start and shaders nothing used yet.
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/GraphicsDevice.h"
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

}  // namespace
}  // namespace tw::test
