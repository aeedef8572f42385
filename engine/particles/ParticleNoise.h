#pragma once
// A cheap smooth vector field for the noise module: value noise on a unit lattice with
// quintic blending, three independent components per lattice corner, each in -1..1.
// Inline: an ambient emitter samples it for a thousand particles a frame, so the eight
// corner hashes share their products and the three components go side by side.
#include <cmath>
#include <cstdint>

#include "engine/scene/Math.h"

namespace tw {

class ParticleNoise {
public:
    static Vec3 Sample(Vec3 p);

private:
    static constexpr uint32_t Hx = 0x8da6b343u, Hy = 0xd8163841u, Hz = 0xcb1ab31fu;

    static uint32_t Mix(uint32_t h) {
        h ^= h >> 16;
        h *= 0x7feb352du;
        h ^= h >> 15;
        h *= 0x846ca68bu;
        h ^= h >> 16;
        return h;
    }
    static float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
    // floor() for |x| < 2^31 without a library call (plain SSE2 has no rounding instruction).
    static int32_t Floor(float x) {
        auto i = static_cast<int32_t>(x);
        return static_cast<float>(i) > x ? i - 1 : i;
    }
    // The three components of a corner side by side (a fourth lane rides along unused): the
    // compiler's vector types give the same arithmetic per lane as scalar code, on SSE and
    // NEON alike.
    using F4 = float __attribute__((vector_size(16)));
    using I4 = int32_t __attribute__((vector_size(16)));
    // Components of the corner hashed h: ten bits each, mapped to -1..1. The bits are masked
    // in place and the power of two they sit at is taken out by the scale (exact: the product
    // rounds as the shifted value times the scale would).
    static F4 Corner(uint32_t h) {
        constexpr float Scale = 2.0f / 1023.0f;
        const I4 mask{1023, 1023 << 10, 1023 << 20, 0};
        const F4 scale{Scale, Scale / 1024.0f, Scale / 1048576.0f, 0.0f};
        I4 bits = (I4{} + static_cast<int32_t>(h)) & mask;
        return __builtin_convertvector(bits, F4) * scale - 1.0f;
    }
    static F4 Lerp(F4 a, F4 b, float t) { return a * (1.0f - t) + b * t; }
};

inline Vec3 ParticleNoise::Sample(Vec3 p) {
    // Out there (or NaN) the field is still: keeps the lattice indices in range.
    constexpr float Far = 1e9f;
    if (!(std::abs(p.x) < Far && std::abs(p.y) < Far && std::abs(p.z) < Far)) return Vec3(0.0f);
    int32_t ix = Floor(p.x), iy = Floor(p.y), iz = Floor(p.z);
    float u = Fade(p.x - static_cast<float>(ix)), v = Fade(p.y - static_cast<float>(iy)),
          w = Fade(p.z - static_cast<float>(iz));
    uint32_t x0 = static_cast<uint32_t>(ix) * Hx, x1 = x0 + Hx;
    uint32_t y0 = static_cast<uint32_t>(iy) * Hy, y1 = y0 + Hy;
    uint32_t z0 = static_cast<uint32_t>(iz) * Hz, z1 = z0 + Hz;
    uint32_t h000 = Mix(x0 ^ y0 ^ z0), h100 = Mix(x1 ^ y0 ^ z0);
    uint32_t h010 = Mix(x0 ^ y1 ^ z0), h110 = Mix(x1 ^ y1 ^ z0);
    uint32_t h001 = Mix(x0 ^ y0 ^ z1), h101 = Mix(x1 ^ y0 ^ z1);
    uint32_t h011 = Mix(x0 ^ y1 ^ z1), h111 = Mix(x1 ^ y1 ^ z1);
    F4 a00 = Lerp(Corner(h000), Corner(h100), u);
    F4 a10 = Lerp(Corner(h010), Corner(h110), u);
    F4 a01 = Lerp(Corner(h001), Corner(h101), u);
    F4 a11 = Lerp(Corner(h011), Corner(h111), u);
    F4 out = Lerp(Lerp(a00, a10, v), Lerp(a01, a11, v), w);
    return {out[0], out[1], out[2]};
}

}  // namespace tw
