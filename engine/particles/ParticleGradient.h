#pragma once
// Colour over normalised time 0..1: colour keys and alpha keys, blended linearly and held
// flat outside the first and last key. At most MaxKeys of each kind, as the GPU-friendly
// gradients of common engines; extra keys are dropped (the earliest given are kept).
#include <vector>

#include "engine/scene/Math.h"

namespace tw {

class ParticleGradient {
public:
    static constexpr int MaxKeys = 8;

    struct ColorKey {
        Color Value;  // alpha ignored
        float Time = 0;
    };
    struct AlphaKey {
        float Alpha = 1;
        float Time = 0;
    };

    /// White, opaque.
    ParticleGradient() = default;
    ParticleGradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas) {
        SetKeys(std::move(colors), std::move(alphas));
    }
    /// Keys beyond MaxKeys are dropped; times are clamped to 0..1 and sorted. No colour keys
    /// read as white, no alpha keys as opaque.
    void SetKeys(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas);

    Color Evaluate(float t) const;
    const std::vector<ColorKey>& ColorKeys() const { return colorKeys; }
    const std::vector<AlphaKey>& AlphaKeys() const { return alphaKeys; }

private:
    std::vector<ColorKey> colorKeys;
    std::vector<AlphaKey> alphaKeys;
};

}  // namespace tw
