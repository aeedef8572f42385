// Several GL windows in one process, as a test program has them: one kept for the whole
// program and others opened and closed around it, in any order. Each one's context owns its
// GL objects, so opening or closing one must leave every other drawing as it did alone.
#include <sstream>
#include <utility>

#include "engine/render/GraphicsDevice.h"
#include "tests/engine/render/RenderFixture.h"

namespace tw::test {
namespace {

constexpr int W = 160, H = 90;

std::unique_ptr<Window> OpenHidden(std::string* error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.Width = W;
    o.Height = H;
    o.Hidden = true;
    return Window::Open(o, error);
}

// The daylight world with its sky, lit shapes and sun shadow, drawn into the window's frame.
Pixels Draw(Window& window) {
    World world;
    RenderPipeline pipeline;
    pipeline.Render(world.scene, window.Frame());
    return Read(window.Frame());
}

// Channels further than 2 from the reference, and the worst difference.
std::pair<size_t, int> Differences(const Pixels& a, const Pixels& b) {
    if (a.rgba.size() != b.rgba.size()) return {a.rgba.size() + b.rgba.size(), 255};
    size_t off = 0;
    int worst = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        int d = std::abs(int(a.rgba[i]) - int(b.rgba[i]));
        off += d > 2;
        worst = std::max(worst, d);
    }
    return {off, worst};
}

TEST(WindowStack, EveryWindowDrawsAsItDoesAloneWhateverTheOrderOfOpeningAndClosing) {
    std::string error;
    Pixels alone;
    {
        std::unique_ptr<Window> w = OpenHidden(&error);
        if (!w) GTEST_SKIP() << "no GLES 3 context: " << error;
        alone = Draw(*w);
    }
    ASSERT_GT(Brightness(alone.At(W / 2, H - 1)), 0.3f) << "the sky at the top";

    // Steps: o<i> opens window i, d<i> draws in it (the newest open one), c<i> closes it.
    struct Case {
        const char* what;
        const char* steps;
    };
    const Case cases[] = {
        {"one after another", "o0 d0 c0 o1 d1 c1"},
        {"a kept window, one opened and closed above it, the kept one again",
         "o0 d0 o1 d1 c1 d0 c0"},
        {"one opened and closed first, then a kept one", "o1 d1 c1 o0 d0 o2 d2 c2 d0 c0"},
        {"the older one closed first", "o0 d0 o1 c0 d1 c1"},
        {"three deep, closed newest first", "o0 o1 o2 d2 c2 d1 c1 d0 c0"},
        {"three deep, the middle one closed first", "o0 o1 o2 c1 d2 c2 d0 c0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.steps);
        std::unique_ptr<Window> windows[3];
        std::istringstream steps(c.steps);
        for (std::string step; steps >> step;) {
            const int i = step[1] - '0';
            if (step[0] == 'o') {
                windows[i] = OpenHidden(&error);
                ASSERT_TRUE(windows[i]) << error;
            } else if (step[0] == 'c') {
                windows[i].reset();
            } else {
                auto [off, worst] = Differences(Draw(*windows[i]), alone);
                EXPECT_EQ(off, 0u) << "step " << step << ": worst channel difference " << worst;
            }
        }
    }
}

TEST(WindowStack, WhatDiesUnderANewerWindowLeavesTheOlderDeviceWhenItIsBackOnTop) {
    std::string error;
    std::unique_ptr<Window> kept = OpenHidden(&error);
    if (!kept) GTEST_SKIP() << "no GLES 3 context: " << error;
    const Pixels first = Draw(*kept);
    RenderTexture::ReleaseAllTemporaries();
    GraphicsDevice& device = GraphicsDevice::Current();
    const size_t before = device.ColorTargetBytes();
    // A target the kept window's device holds storage for and draws into last.
    auto target = RenderTexture::Create(256, 256, 24);
    device.SetTarget(target.get());
    device.Clear(true, true, Color(1, 0, 1, 1));
    ASSERT_GT(device.ColorTargetBytes(), before);

    std::unique_ptr<Window> above = OpenHidden(&error);
    ASSERT_TRUE(above) << error;
    target.reset();  // the kept window's context is not current: only its device can free it
    above.reset();
    ASSERT_EQ(&GraphicsDevice::Current(), &device);
    EXPECT_EQ(device.ColorTargetBytes(), before) << "the dead target's storage is freed";
    // Reading the frame goes back to the last target: it must know that one is gone.
    auto [off, worst] = Differences(Draw(*kept), first);
    EXPECT_EQ(off, 0u) << "worst channel difference " << worst;
}

}  // namespace
}  // namespace tw::test
