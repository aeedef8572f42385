#include "game/athlete/Tricks.h"

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

// Counts beyond anything a flight can reach; keeps the integer arithmetic far from overflow
// when the accumulators come from a broken simulation.
constexpr float MaxCount = 100.0f;

float FiniteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// Round to nearest, halves to even, independent of the floating-point environment.
float RoundHalfEven(float x) {
    float r = std::floor(x);
    float diff = x - r;
    if (diff > 0.5f) return r + 1.0f;
    if (diff < 0.5f) return r;
    return std::fmod(r, 2.0f) == 0.0f ? r : r + 1.0f;
}

int ToCount(float v) {
    return static_cast<int>(std::clamp(v, 0.0f, MaxCount));
}

}  // namespace

TrickResult Tricks::Evaluate(float flipDeg, float twistDeg, float starTime, float tuckT,
                             float pikeT, float layoutT) {
    flipDeg = FiniteOrZero(flipDeg);
    twistDeg = FiniteOrZero(twistDeg);
    starTime = FiniteOrZero(starTime);
    tuckT = FiniteOrZero(tuckT);
    pikeT = FiniteOrZero(pikeT);
    layoutT = FiniteOrZero(layoutT);

    TrickResult r;
    // A somersault counts from 290 degrees, so one landed a little short still scores.
    r.Flips = ToCount(std::floor((std::fabs(flipDeg) + 70.0f) / 360.0f));
    r.Back = flipDeg > 0.0f;
    r.HalfTwists = ToCount(RoundHalfEven(std::fabs(twistDeg) / 180.0f));
    r.Star = starTime >= MinStarTime;
    r.Position = BodyShape::Tuck;

    float points = 0.0f;
    if (r.Flips >= 1) {
        points = static_cast<float>((50 * r.Flips + 50) * r.Flips);
        float m = std::max({tuckT, pikeT, layoutT});
        if (m > MinShapeTime) {
            // On a tie the harder position wins: pike, then layout, then tuck.
            if (pikeT == m) {
                r.Position = BodyShape::Pike;
                points *= 1.2f;
            } else if (layoutT == m) {
                r.Position = BodyShape::Layout;
                points *= 1.4f;
            }
        }
    }
    // A lone half twist without a somersault earns nothing.
    if (r.HalfTwists > 0 && !(r.HalfTwists == 1 && r.Flips == 0))
        points += static_cast<float>((30 * r.Flips + 50) * r.HalfTwists);
    if (r.Star) points += r.Flips > 0 ? 120.0f : 80.0f;

    r.BasePoints = static_cast<int>(RoundHalfEven(points / 10.0f)) * 10;
    if (r.IsTrick()) r.Name = BuildName(r);
    return r;
}

std::string Tricks::BuildName(const TrickResult& r) {
    const std::string suffix = r.Star && (r.HalfTwists > 1 || r.Flips > 0) ? " + звёздочка" : "";

    if (r.Flips == 0) {
        if (r.HalfTwists <= 1) return "Звёздочка";
        if (r.HalfTwists <= 3) return "Пируэт" + suffix;
        return "Пируэт x" + std::to_string(r.HalfTwists / 2) + suffix;
    }

    if (r.Flips == 1) {
        if (!r.Back && r.HalfTwists == 1) return "Барани" + suffix;
        if (r.Back && r.HalfTwists == 2) return "Фулл" + suffix;
        if (r.Back && r.HalfTwists == 4) return "Дабл фулл" + suffix;
        if (r.Back && r.HalfTwists == 6) return "Трипл фулл" + suffix;
    }

    std::string name;
    switch (r.Flips) {
        case 1:
            name = "Сальто";
            break;
        case 2:
            name = "Двойное сальто";
            break;
        case 3:
            name = "Тройное сальто";
            break;
        case 4:
            name = "Четверное сальто";
            break;
        default:
            name = std::to_string(r.Flips) + "-кратное сальто";
            break;
    }

    name += r.Back ? " назад" : " вперёд";

    if (r.Position == BodyShape::Pike)
        name += " согнувшись";
    else if (r.Position == BodyShape::Layout)
        name += " прогнувшись";

    switch (r.HalfTwists) {
        case 0:
            break;
        case 1:
            name += " с полувинтом";
            break;
        case 2:
            name += " с винтом";
            break;
        case 3:
            name += " с полутора винтами";
            break;
        case 4:
            name += " с двумя винтами";
            break;
        default:
            // Whole twists print bare, an extra half as ".5": 2.5, 3, 3.5 ...
            name += " с " + std::to_string(r.HalfTwists / 2) + (r.HalfTwists % 2 ? ".5" : "") +
                    " винтами";
            break;
    }

    return name + suffix;
}

}  // namespace tw
