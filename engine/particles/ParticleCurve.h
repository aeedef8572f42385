#pragma once
// A value over normalised time 0..1 (a particle's life, a trail's length): keys joined by
// straight lines, held flat before the first key and after the last.
#include <vector>

namespace tw {

class ParticleCurve {
public:
    struct Key {
        float Time = 0;
        float Value = 0;
    };

    /// A constant (no keys reads as 1).
    ParticleCurve(float constant = 1.0f) : keys{{0.0f, constant}} {}  // NOLINT: reads as a value
    ParticleCurve(std::vector<Key> keys);
    /// value0 at time0, value1 at time1.
    static ParticleCurve Linear(float time0, float value0, float time1, float value1);

    float Evaluate(float t) const;
    const std::vector<Key>& Keys() const { return keys; }

private:
    std::vector<Key> keys;
};

}  // namespace tw
