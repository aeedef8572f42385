#include "game/athlete/Tricks.h"

#include "game/core/Texts.h"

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

namespace {

// The words a name is made of, per language. Russian says the count, "сальто", the direction,
// the position and the twists in that order; English puts the position and the count in
// front: "Layout Double Back Flip with Full Twist".
struct Words {
    const char *star, *pirouette, *barani, *full, *doubleFull, *tripleFull, *starSuffix;
    const char* flips[5];  // one to four somersaults; [0] also carries the count's tail
    const char *manyFlips, *back, *forward, *pike, *layout;
    const char* twists[5];  // one to four half twists; [0] unused
    const char *manyTwists, *twistsTail;
    bool positionFirst;
};

const Words Ru{"Звёздочка",
               "Пируэт",
               "Барани",
               "Фулл",
               "Дабл фулл",
               "Трипл фулл",
               " + звёздочка",
               {"", "Сальто", "Двойное сальто", "Тройное сальто", "Четверное сальто"},
               "-кратное сальто",
               " назад",
               " вперёд",
               " согнувшись",
               " прогнувшись",
               {"", " с полувинтом", " с винтом", " с полутора винтами", " с двумя винтами"},
               " с ",
               " винтами",
               false};

const Words En{"Star",
               "Pirouette",
               "Barani",
               "Full",
               "Double Full",
               "Triple Full",
               " + Star",
               {"", "", "Double ", "Triple ", "Quadruple "},
               "-fold ",
               "Back",
               "Front",
               "Piked ",
               "Layout ",
               {"", " with Half Twist", " with Full Twist", " with 1.5 Twists", " with 2 Twists"},
               " with ",
               " Twists",
               true};

}  // namespace

std::string Tricks::BuildName(const TrickResult& r) {
    return Name(r, Texts::Current());
}

std::string Tricks::Name(const TrickResult& r, Lang lang) {
    if (!r.IsTrick()) return {};
    const Words& w = lang == Lang::En ? En : Ru;
    const std::string suffix = r.Star && (r.HalfTwists > 1 || r.Flips > 0) ? w.starSuffix : "";

    if (r.Flips == 0) {
        if (r.HalfTwists <= 1) return w.star;
        if (r.HalfTwists <= 3) return w.pirouette + suffix;
        return w.pirouette + (" x" + std::to_string(r.HalfTwists / 2)) + suffix;
    }

    if (r.Flips == 1) {
        if (!r.Back && r.HalfTwists == 1) return w.barani + suffix;
        if (r.Back && r.HalfTwists == 2) return w.full + suffix;
        if (r.Back && r.HalfTwists == 4) return w.doubleFull + suffix;
        if (r.Back && r.HalfTwists == 6) return w.tripleFull + suffix;
    }

    const std::string count =
        r.Flips <= 4 ? w.flips[r.Flips] : std::to_string(r.Flips) + w.manyFlips;
    const std::string direction = r.Back ? w.back : w.forward;
    const char* position = r.Position == BodyShape::Pike     ? w.pike
                           : r.Position == BodyShape::Layout ? w.layout
                                                             : "";
    std::string name =
        w.positionFirst ? position + count + direction + " Flip" : count + direction + position;

    if (r.HalfTwists >= 1 && r.HalfTwists <= 4) {
        name += w.twists[r.HalfTwists];
    } else if (r.HalfTwists > 4) {
        // Whole twists print bare, an extra half as ".5": 2.5, 3, 3.5 ...
        name += w.manyTwists + std::to_string(r.HalfTwists / 2) + (r.HalfTwists % 2 ? ".5" : "") +
                w.twistsTail;
    }

    return name + suffix;
}

}  // namespace tw
