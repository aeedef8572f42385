#pragma once
// Bloom from two downsampled blur levels, colour grading, vignette and the player's exposure,
// run after the main camera has rendered. Parameters follow the track's day or night look.
#include <memory>

#include "engine/render/ImageEffect.h"
#include "engine/render/Material.h"
#include "engine/scene/Math.h"

namespace tw {

struct MapInfo;

class PostFx : public ImageEffect {
public:
    float Bloom = 0.6f;
    float Threshold = 0.75f;
    float Saturation = 1.12f;
    float Contrast = 1.06f;
    Color Tint{1, 1, 1, 1};
    float Vignette = 0.35f;

    void Awake() override;
    /// The look of a track: day or night values, grading tint when the track has one.
    void Apply(const MapInfo& info);
    void OnRenderImage(RenderTexture* source, RenderTexture* destination) override;

    /// The pass material; null when the shader is missing or unsupported.
    Material* Mat() const { return mat.get(); }
    /// The pass that composites the image with its bloom and grades it.
    static constexpr int CompositePass = 2;
    /// The same with geometry edges smoothed first, for images drawn without multisampling.
    static constexpr int SmoothedCompositePass = 3;

    /// Sizes of the three temporary targets for a source of w x h, the first divided by
    /// divisor (the quality's bloom divisor).
    struct Sizes {
        int w1, h1, w2, h2, w3, h3;
    };
    static Sizes TargetSizes(int w, int h, int divisor = 4);

private:
    std::shared_ptr<Material> mat;
};

}  // namespace tw
