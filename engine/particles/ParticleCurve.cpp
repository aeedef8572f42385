/*
 * Evaluates a piecewise linear curve. The constructor drops non-finite keys and sorts the rest by
 * time, an order that Evaluate's end checks and binary search depend on.
 */
#include "engine/particles/ParticleCurve.h"

#include <algorithm>
#include <cmath>

namespace tw {

ParticleCurve::ParticleCurve(std::vector<Key> k) : keys(std::move(k)) {
    std::erase_if(
        keys, [](const Key& key) { return !std::isfinite(key.Time) || !std::isfinite(key.Value); });
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.Time < b.Time; });
}

ParticleCurve ParticleCurve::Linear(float time0, float value0, float time1, float value1) {
    return ParticleCurve(std::vector<Key>{{time0, value0}, {time1, value1}});
}

float ParticleCurve::Evaluate(float t) const {
    if (keys.empty()) return 1.0f;
    if (!(t > keys.front().Time)) return keys.front().Value;  // also NaN
    if (t >= keys.back().Time) return keys.back().Value;
    // t lies strictly between the end keys here, so hi - 1 and hi both exist. Of several keys at
    // exactly t, lo is the last, so a step already shows its later value.
    auto hi = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const Key& k) { return v < k.Time; });
    auto lo = hi - 1;
    float span = hi->Time - lo->Time;
    float f = span > 0 ? (t - lo->Time) / span : 1.0f;
    return lo->Value + (hi->Value - lo->Value) * f;
}

}  // namespace tw
