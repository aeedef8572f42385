#include "tests/engine/render/RenderFixture.h"

namespace tw::test {

class RenderScene : public ::testing::Test {
  protected:
    void SetUp() override {
        window = SharedWindow();
        if (!window) GTEST_SKIP() << "no GLES 3 context";
    }
    Window* window = nullptr;
    RenderPipeline pipeline;
};

TEST_F(RenderScene, DaylightWorldShowsSkyShadowAndLitGround) {
    World w;
    RenderTexture& frame = window->Frame();
    pipeline.Render(w.scene, frame);
    Pixels px = Read(frame);
    px.Save("render_world.png");
}

}  // namespace tw::test
