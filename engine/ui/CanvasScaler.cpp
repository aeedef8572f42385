/*
 * Turns a screen size into one canvas scale factor, either fixed or blended between the width and
 * height ratios.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

namespace tw {

float CanvasScaler::FactorFor(Vec2 s) const {
    if (UiScaleMode == ScaleMode::ConstantPixelSize) return ScaleFactor > 0 ? ScaleFactor : 1;
    if (s.x <= 0 || s.y <= 0 || ReferenceResolution.x <= 0 || ReferenceResolution.y <= 0) return 1;
    float m = Clamp01(MatchWidthOrHeight);
    // A 3840x1080 screen on a 1920x1080 reference gives lw 1 and lh 0; a match of 0.5 yields
    // exp2(0.5), about 1.41.
    float lw = std::log2(s.x / ReferenceResolution.x), lh = std::log2(s.y / ReferenceResolution.y);
    return std::exp2(lw + (lh - lw) * m);
}

}  // namespace tw
