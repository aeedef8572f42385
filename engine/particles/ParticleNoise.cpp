/*
 * Turns a point into a smooth vector: the eight integer corners of its unit cell are hashed into
 * vectors, which are blended along x, then y, then z. No state is kept, so equal points give equal
 * results.
 */
#include "engine/particles/ParticleNoise.h"

#include <cmath>
#include <cstdint>

namespace tw {

namespace {

uint32_t Hash(int32_t x, int32_t y, int32_t z) {
    // Unsigned products wrap modulo 2^32, which keeps negative coordinates well defined.
    auto h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
             static_cast<uint32_t>(z) * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Three values in -1..1 from ten bits each.
Vec3 Corner(int32_t x, int32_t y, int32_t z) {
    uint32_t h = Hash(x, y, z);
    constexpr float Scale = 2.0f / 1023.0f;
    return Vec3(static_cast<float>(h & 1023u), static_cast<float>((h >> 10) & 1023u),
                static_cast<float>((h >> 20) & 1023u)) *
               Scale -
           1.0f;
}

float Fade(float t) {
    // The slope is zero at 0 and 1, so neighbouring cells join without a crease; Fade(0.5) is 0.5.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

}  // namespace

Vec3 ParticleNoise::Sample(Vec3 p) {
    // Out there (or NaN) the field is still: keeps the lattice indices in range.
    constexpr float Far = 1e9f;
    if (!(std::abs(p.x) < Far && std::abs(p.y) < Far && std::abs(p.z) < Far)) return Vec3(0.0f);
    // Floor, not truncation: -0.25 lies in cell -1 with fraction 0.75.
    Vec3 f = glm::floor(p);
    Vec3 t = p - f;
    auto x = static_cast<int32_t>(f.x);
    auto y = static_cast<int32_t>(f.y);
    auto z = static_cast<int32_t>(f.z);
    float u = Fade(t.x), v = Fade(t.y), w = Fade(t.z);
    Vec3 x00 = glm::mix(Corner(x, y, z), Corner(x + 1, y, z), u);
    Vec3 x10 = glm::mix(Corner(x, y + 1, z), Corner(x + 1, y + 1, z), u);
    Vec3 x01 = glm::mix(Corner(x, y, z + 1), Corner(x + 1, y, z + 1), u);
    Vec3 x11 = glm::mix(Corner(x, y + 1, z + 1), Corner(x + 1, y + 1, z + 1), u);
    return glm::mix(glm::mix(x00, x10, v), glm::mix(x01, x11, v), w);
}

}  // namespace tw
