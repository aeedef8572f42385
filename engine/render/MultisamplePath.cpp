/*
 * Turns the driver's extension names into capabilities, then picks how a scene is multisampled.
 * The choice goes in fixed order: single-sampled, implicit resolve, and otherwise an explicit
 * target, split into bands if over budget.
 */
#include "engine/render/MultisamplePath.h"

#include <algorithm>

namespace tw {

MultisampleCaps MultisampleCaps::From(const std::vector<std::string_view>& extensions,
                                      int maxImplicitSamples) {
    MultisampleCaps caps;
    for (std::string_view e : extensions)
        if (e == "GL_EXT_multisampled_render_to_texture") caps.ImplicitResolve = true;
    // One sample is no multisampling: then the extension is no use.
    if (maxImplicitSamples < 2) caps.ImplicitResolve = false;
    caps.MaxImplicitSamples = caps.ImplicitResolve ? maxImplicitSamples : 0;
    return caps;
}

MultisamplePath ChooseMultisamplePath(int samples, bool clears, const MultisampleCaps& caps,
                                      int height, int maxBytesPerPixel) {
    MultisamplePath p;
    p.Samples = std::clamp(samples, 1, 8);
    if (p.Samples <= 1) return p;
    if (clears && caps.ImplicitResolve) {
        p.Mode = MultisampleMode::ImplicitResolve;
        p.Samples = std::min(p.Samples, caps.MaxImplicitSamples);
        return p;
    }
    p.Mode = MultisampleMode::Resolve;
    // A scene drawn over an earlier picture stays in one whole-frame pass, whatever the budget.
    if (!clears) return p;
    // Multisampled colour and depth: 8 bytes a sample.
    int bytes = 8 * p.Samples, budget = std::max(maxBytesPerPixel, 1);
    // Rounds up: 4 samples take 32 bytes, so a budget of 12 gives 3 bands. The next line keeps at
    // least one row per band.
    int bands = std::clamp((bytes + budget - 1) / budget, 1, 16);
    bands = std::min(bands, std::max(height, 1));
    if (bands > 1) {
        p.Mode = MultisampleMode::Bands;
        p.Bands = bands;
    }
    return p;
}

}  // namespace tw
