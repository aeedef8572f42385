// Which way a multisampled scene is drawn for which driver and frame; no GL needed.
#include "engine/render/MultisamplePath.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// Turns a driver's extension list and sample limit into capabilities. The name must match as a
// whole, wherever it stands in the list, and the limit must exceed one sample. Otherwise
// ImplicitResolve is false and MaxImplicitSamples is 0, even when the driver reports 4 samples.
TEST(MultisamplePath, ExtensionIsFoundByItsExactName) {
    struct Case {
        const char* what;
        std::vector<std::string_view> extensions;
        int maxSamples;
        bool implicit;
        int max;
    };
    const Case cases[] = {
        {"desktop Mesa", {"GL_EXT_color_buffer_float", "GL_OES_texture_3D"}, 4, false, 0},
        {"phone", {"GL_OES_EGL_image", "GL_EXT_multisampled_render_to_texture"}, 4, true, 4},
        {"the second version alone is another name",
         {"GL_EXT_multisampled_render_to_texture2"},
         4,
         false,
         0},
        {"both versions",
         {"GL_EXT_multisampled_render_to_texture2", "GL_EXT_multisampled_render_to_texture"},
         8,
         true,
         8},
        {"a longer name that starts the same",
         {"GL_EXT_multisampled_render_to_texture_extra"},
         4,
         false,
         0},
        {"offered without samples to spare",
         {"GL_EXT_multisampled_render_to_texture"},
         1,
         false,
         0},
        {"no extensions", {}, 4, false, 0},
    };
    for (const Case& c : cases) {
        MultisampleCaps caps = MultisampleCaps::From(c.extensions, c.maxSamples);
        EXPECT_EQ(caps.ImplicitResolve, c.implicit) << c.what;
        EXPECT_EQ(caps.MaxImplicitSamples, c.max) << c.what;
    }
}

TEST(MultisamplePath, PathForDriverAndFrame) {
    // The default capabilities have no implicit resolve, which stands for the desktop here. The
    // other two resolve implicitly, with at most 4 and 2 samples.
    const MultisampleCaps desktop{}, phone{true, 4}, phone2x{true, 2};
    using M = MultisampleMode;
    struct Case {
        const char* what;
        int samples;
        bool clears;
        MultisampleCaps caps;
        // The budget is in bytes per pixel. The banded rows agree with 8 bytes a sample, rounded
        // up: 4 samples need 32 bytes, and 32 / 12 gives 3 bands; 8 samples need 64, and 64 / 12
        // gives 6.
        int height, budget;
        M mode;
        int samplesUsed, bands;
    };
    // The sample count is limited first and the path follows from the result: 32 samples become 8,
    // whose 64 bytes just fit a budget of 64 in one band. In the two-row frame 64 / 4 would ask
    // for 16 bands, but there are never more bands than rows, so it gets 2. A camera that does not
    // clear gets the plain resolve in one band, whatever the driver offers or the budget says.
    const Case cases[] = {
        {"no multisampling", 1, true, phone, 720, 12, M::Single, 1, 1},
        {"below one sample", 0, true, desktop, 720, 12, M::Single, 1, 1},
        {"4x on the phone: one pass, no resolve", 4, true, phone, 1080, 12, M::ImplicitResolve, 4,
         1},
        {"the phone's limit caps the samples", 8, true, phone2x, 1080, 12, M::ImplicitResolve, 2,
         1},
        {"4x on desktop: three bands in 12 bytes a pixel", 4, true, desktop, 720, 12, M::Bands, 4,
         3},
        {"2x on desktop fits 16 bytes in one resolve pass", 2, true, desktop, 720, 16, M::Resolve,
         2, 1},
        {"8x on desktop", 8, true, desktop, 1080, 12, M::Bands, 8, 6},
        {"more samples than there are are the most there are", 32, true, desktop, 1080, 64,
         M::Resolve, 8, 1},
        {"a frame shorter than its bands has a band a row", 8, true, desktop, 2, 4, M::Bands, 8, 2},
        {"a camera drawing over others keeps the explicit path", 4, false, phone, 1080, 12,
         M::Resolve, 4, 1},
        {"nor is it banded", 4, false, desktop, 1080, 12, M::Resolve, 4, 1},
    };
    for (const Case& c : cases) {
        MultisamplePath p = ChooseMultisamplePath(c.samples, c.clears, c.caps, c.height, c.budget);
        EXPECT_EQ(p.Mode, c.mode) << c.what;
        EXPECT_EQ(p.Samples, c.samplesUsed) << c.what;
        EXPECT_EQ(p.Bands, c.bands) << c.what;
    }
}

}  // namespace
}  // namespace tw
