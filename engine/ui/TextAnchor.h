#pragma once
// The nine alignment points of a rectangle: upper, middle, lower by left, centre, right.
#include "engine/scene/Math.h"

namespace tw {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

/// The point as fractions of the rectangle from its lower-left corner.
inline Vec2 AnchorFraction(TextAnchor a) {
    int i = static_cast<int>(a);
    return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

}  // namespace tw
