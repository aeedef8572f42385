#pragma once
// A start value that is either a constant or drawn uniformly between two bounds per particle.
#include "engine/particles/ParticleRandom.h"

namespace tw {

struct MinMaxFloat {
    float Min = 0;
    float Max = 0;

    constexpr MinMaxFloat() = default;
    constexpr MinMaxFloat(float constant) : Min(constant), Max(constant) {}  // reads as a value
    constexpr MinMaxFloat(float min, float max) : Min(min), Max(max) {}

    bool IsConstant() const { return Min == Max; }
    /// Draws from rng only when the value is a range, so constants leave the sequence alone.
    float Evaluate(ParticleRandom& rng) const { return IsConstant() ? Min : rng.Range(Min, Max); }
    float Largest() const { return Min > Max ? Min : Max; }
};

}  // namespace tw
