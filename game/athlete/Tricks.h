#pragma once
// Judges a flight from its accumulators (somersault and twist angle, seconds in each shape)
// into points and a gymnastics name, composed in the language shown. Stateless.
#include <string>

#include "game/core/Texts.h"
#include "game/core/TrickResult.h"

namespace tw {

class Tricks {
public:
    /// Star shape held at least this long counts.
    static constexpr float MinStarTime = 0.25f;
    /// A pike or layout must dominate for longer than this to change the position.
    static constexpr float MinShapeTime = 0.12f;

    /// flipDeg is signed (positive = backward); twistDeg is the twist turned during the flight;
    /// the times are seconds spent in the star, tuck, pike and layout shapes.
    static TrickResult Evaluate(float flipDeg, float twistDeg, float starTime, float tuckT,
                                float pikeT, float layoutT);

    /// The trick's name in lang, composed by the same rules in every language; empty when
    /// it is no trick.
    static std::string Name(const TrickResult& r, Lang lang);

private:
    static std::string BuildName(const TrickResult& r);
};

}  // namespace tw
