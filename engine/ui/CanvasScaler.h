#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"

namespace tw {

/// Sets the canvas scale from the screen size: a constant factor, or scaled so that the
/// reference resolution fills the screen, blending between matching the width (0) and the
/// height (1) in log space.
class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    ScaleMode UiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 ReferenceResolution{1920, 1080};
    float MatchWidthOrHeight = 0;
    /// For ConstantPixelSize.
    float ScaleFactor = 1;

    float FactorFor(Vec2 screen) const;
};

}  // namespace tw
