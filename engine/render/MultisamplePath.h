#pragma once
// How a multisampled scene is drawn. Where the driver renders multisampled straight into a
// single-sampled texture and resolves as the drawing ends (tile-based phone chips), the
// samples live in the chip's tile memory: one pass, no resolve, no memory beyond the
// single-sampled target. Elsewhere the samples need their own target: one pass when it fits
// the memory budget, else bands of rows through a band-sized target.
#include <string>
#include <string_view>
#include <vector>

namespace tw {

enum class MultisampleMode {
    Single,           // one sample a pixel: no multisampling at all
    ImplicitResolve,  // multisampled into the single-sampled target, resolved on the chip
    Resolve,          // a whole-frame multisampled target, then a resolve
    Bands,            // bands of rows through a band-sized multisampled target
};

struct MultisamplePath {
    MultisampleMode Mode = MultisampleMode::Single;
    int Samples = 1;
    int Bands = 1;
};

/// The driver's extensions, as the device reads them.
struct MultisampleCaps {
    bool ImplicitResolve = false;  // GL_EXT_multisampled_render_to_texture
    int MaxImplicitSamples = 0;    // its GL_MAX_SAMPLES_EXT

    /// Finds the extensions among the driver's names (exact names, not prefixes).
    static MultisampleCaps From(const std::vector<std::string_view>& extensions,
                                int maxImplicitSamples);
};

/// The path for a scene of this many samples that clears its target first (a camera drawing
/// over earlier ones keeps the explicit path, which starts from a copy of their picture),
/// height rows tall, whose multisampled storage may take at most maxBytesPerPixel.
MultisamplePath ChooseMultisamplePath(int samples, bool clears, const MultisampleCaps& caps,
                                      int height, int maxBytesPerPixel);

}  // namespace tw
