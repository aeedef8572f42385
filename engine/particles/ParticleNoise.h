#pragma once
// A cheap smooth vector field for the noise module: value noise on a unit lattice with
// quintic blending, three independent components per lattice corner, each in -1..1.
// Inline and scalar: an ambient emitter samples it for every particle every frame, so the
// eight corner hashes share their products and nothing leaves registers.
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
    static float Lerp(float a, float b, float t) { return a * (1.0f - t) + b * t; }
    // Component c (0..2) of the corner hashed h: ten bits mapped to -1..1.
    static float Channel(uint32_t h, int c) {
        constexpr float Scale = 2.0f / 1023.0f;
        return static_cast<float>((h >> (10 * c)) & 1023u) * Scale - 1.0f;
    }
};

inline Vec3 ParticleNoise::Sample(Vec3 p) {
    // Out there (or NaN) the field is still: keeps the lattice indices in range.
    constexpr float Far = 1e9f;
    if (!(std::abs(p.x) < Far && std::abs(p.y) < Far && std::abs(p.z) < Far)) return Vec3(0.0f);
    float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    float u = Fade(p.x - fx), v = Fade(p.y - fy), w = Fade(p.z - fz);
    uint32_t x0 = static_cast<uint32_t>(static_cast<int32_t>(fx)) * Hx, x1 = x0 + Hx;
    uint32_t y0 = static_cast<uint32_t>(static_cast<int32_t>(fy)) * Hy, y1 = y0 + Hy;
    uint32_t z0 = static_cast<uint32_t>(static_cast<int32_t>(fz)) * Hz, z1 = z0 + Hz;
    uint32_t h000 = Mix(x0 ^ y0 ^ z0), h100 = Mix(x1 ^ y0 ^ z0);
    uint32_t h010 = Mix(x0 ^ y1 ^ z0), h110 = Mix(x1 ^ y1 ^ z0);
    uint32_t h001 = Mix(x0 ^ y0 ^ z1), h101 = Mix(x1 ^ y0 ^ z1);
    uint32_t h011 = Mix(x0 ^ y1 ^ z1), h111 = Mix(x1 ^ y1 ^ z1);
    float out[3];
    for (int c = 0; c < 3; ++c) {
        float a00 = Lerp(Channel(h000, c), Channel(h100, c), u);
        float a10 = Lerp(Channel(h010, c), Channel(h110, c), u);
        float a01 = Lerp(Channel(h001, c), Channel(h101, c), u);
        float a11 = Lerp(Channel(h011, c), Channel(h111, c), u);
        out[c] = Lerp(Lerp(a00, a10, v), Lerp(a01, a11, v), w);
    }
    return {out[0], out[1], out[2]};
}

}  // namespace tw
