#pragma once
// The judgement of one flight, passed by value from the athlete to score, missions and tutorial.
#include <string>

#include "game/core/BodyShape.h"

namespace tw {

struct TrickResult {
    /// Whole somersaults, never negative.
    int Flips = 0;
    /// The somersaults turned backward (positive flip angle).
    bool Back = false;
    /// Half twists about the long axis, never negative.
    int HalfTwists = 0;
    /// The star shape was held long enough to count.
    bool Star = false;
    /// Body position of the somersaults.
    BodyShape Position = BodyShape::Tuck;
    /// Points before the combo multiplier, a multiple of 10.
    int BasePoints = 0;
    /// Display name; empty when the flight is no trick.
    std::string Name;

    bool IsTrick() const { return BasePoints > 0; }
};

}  // namespace tw
