#pragma once
// A start colour: a constant, or a random blend between two colours per particle.
#include "engine/particles/ParticleRandom.h"
#include "engine/scene/Math.h"

namespace tw {

struct MinMaxColor {
    Color Min = Color::White();
    Color Max = Color::White();

    constexpr MinMaxColor() = default;
    constexpr MinMaxColor(Color constant) : Min(constant), Max(constant) {}  // reads as a value
    constexpr MinMaxColor(Color a, Color b) : Min(a), Max(b) {}

    bool IsConstant() const { return Min == Max; }
    Color Evaluate(ParticleRandom& rng) const {
        return IsConstant() ? Min : Lerp(Min, Max, rng.Value());
    }
};

}  // namespace tw
