/*
 * Samples colour and alpha as two independent tracks, so their key times need not match. SetKeys
 * trims, cleans and sorts both lists, and Evaluate runs each non-empty one through the shared
 * Sample template.
 */
#include "engine/particles/ParticleGradient.h"

#include <algorithm>

namespace tw {

namespace {

// NaN has to go before sorting, since it would break the ordering std::stable_sort requires.
float SafeTime(float t) {
    return std::isfinite(t) ? Clamp01(t) : 0.0f;
}

// Needs a non-empty list sorted by time; value picks the part of the key to blend.
template <class K, class F>
auto Sample(const std::vector<K>& keys, float t, F value) {
    using V = decltype(value(keys.front()));
    if (!(t > keys.front().Time)) return value(keys.front());
    if (t >= keys.back().Time) return value(keys.back());
    // The end checks guarantee a key at or after t, so the search stops in range. With keys at 0,
    // 0.5, 0.5 and 1, t = 0.5 stops at the first 0.5 key and returns its value.
    size_t i = 1;
    while (keys[i].Time < t) ++i;
    const K& a = keys[i - 1];
    const K& b = keys[i];
    float span = b.Time - a.Time;
    float f = span > 0 ? (t - a.Time) / span : 1.0f;
    V va = value(a), vb = value(b);
    return va + (vb - va) * f;
}

}  // namespace

void ParticleGradient::SetKeys(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas) {
    if (colors.size() > MaxKeys) colors.resize(MaxKeys);
    if (alphas.size() > MaxKeys) alphas.resize(MaxKeys);
    for (auto& k : colors) k.Time = SafeTime(k.Time);
    for (auto& k : alphas) k.Time = SafeTime(k.Time);
    std::stable_sort(colors.begin(), colors.end(),
                     [](const ColorKey& a, const ColorKey& b) { return a.Time < b.Time; });
    std::stable_sort(alphas.begin(), alphas.end(),
                     [](const AlphaKey& a, const AlphaKey& b) { return a.Time < b.Time; });
    colorKeys = std::move(colors);
    alphaKeys = std::move(alphas);
}

Color ParticleGradient::Evaluate(float t) const {
    Vec3 rgb(1.0f);
    float a = 1.0f;
    if (!colorKeys.empty())
        rgb = Sample(colorKeys, t,
                     [](const ColorKey& k) { return Vec3(k.Value.r, k.Value.g, k.Value.b); });
    if (!alphaKeys.empty()) a = Sample(alphaKeys, t, [](const AlphaKey& k) { return k.Alpha; });
    return {rgb.x, rgb.y, rgb.z, a};
}

}  // namespace tw
