/*
 * Converts colours between hex text, HSV and RGB, and supplies scalar, angle, rotation and
 * smoothing helpers. Repeat does the wrapping for hues, DeltaAngle and ToEuler, while Euler and
 * AngleAxis build their quaternions through RadiansAbout. Trigonometry goes through tw::det; std
 * or glm versions could make builds diverge. SmoothDamp keeps no state, so the caller must pass
 * the same velocity variable back on each call.
 */
#include "engine/scene/Math.h"

#include <algorithm>

#include "engine/scene/DetMath.h"

namespace tw {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Accepts exactly # and six hex digits, in either case; other input gives Color::Clear().
// "#FF8000" becomes (1, 128/255, 0, 1).
Color ParseHex(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return Color::Clear();
    float v[3];
    for (int i = 0; i < 3; ++i) {
        int hi = HexDigit(text[1 + i * 2]);
        int lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return Color::Clear();
        v[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {v[0], v[1], v[2], 1.0f};
}

Color Lerp(Color a, Color b, float t) {
    t = Clamp01(t);
    return a + (b - a) * t;
}

Color HSVToRGB(float h, float s, float v) {
    h = Repeat(h, 1.0f) * 6.0f;
    // Repeat can round up to exactly 1, making h 6; the modulo turns that into sector 0, which is
    // red again.
    int sector = static_cast<int>(std::floor(h)) % 6;
    float f = h - std::floor(h);
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
        case 0:
            return {v, t, p, 1};
        case 1:
            return {q, v, p, 1};
        case 2:
            return {p, v, t, 1};
        case 3:
            return {p, q, v, 1};
        case 4:
            return {t, p, v, 1};
        default:
            return {v, p, q, 1};
    }
}

void RGBToHSV(Color c, float& h, float& s, float& v) {
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    float d = mx - mn;
    v = mx;
    s = mx > 0 ? d / mx : 0;
    // Greys have no hue, and d would be a zero divisor below.
    if (d <= 0) {
        h = 0;
        return;
    }
    // The 6 keeps hues between magenta and red positive: (1, 0, 0.5) gives -0.5 + 6 = 5.5, then
    // 5.5 / 6 = 0.917.
    if (mx == c.r)
        h = (c.g - c.b) / d + (c.g < c.b ? 6.0f : 0.0f);
    else if (mx == c.g)
        h = (c.b - c.r) / d + 2.0f;
    else
        h = (c.r - c.g) / d + 4.0f;
    h /= 6.0f;
}

float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// Floor rounds down for negatives too, so -30 with length 360 gives 330. The clamp catches
// rounding at the ends, so the result can equal length.
float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Takes the shorter way round: from 350 to 10 is 20, from 10 to 350 is 340 - 360 = -20.
float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

namespace {
// glm::angleAxis on the engine's own sine and cosine: rotations feed the simulation.
Quat RadiansAbout(float radians, Vec3 unitAxis) {
    return Quat(det::Cos(radians * 0.5f), unitAxis * det::Sin(radians * 0.5f));
}
}  // namespace

Quat Euler(Vec3 deg) {
    Vec3 r = deg * Deg2Rad;
    Quat qx = RadiansAbout(r.x, Vec3(1, 0, 0));
    Quat qy = RadiansAbout(r.y, Vec3(0, 1, 0));
    Quat qz = RadiansAbout(r.z, Vec3(0, 0, 1));
    // Applied to a vector, this turns about z first, then x, then y; ToEuler relies on this order.
    return qy * qx * qz;
}

Vec3 ToEuler(Quat q) {
    // Inverse of R = Ry * Rx * Rz.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]
    float sx = -m[2][1];
    // Rounding can push the sine past 1, where det::Asin returns NaN.
    sx = Clamp(sx, -1.0f, 1.0f);
    float x = det::Asin(sx), y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = det::Atan2(m[2][0], m[2][2]);
        z = det::Atan2(m[0][1], m[1][1]);
    } else {
        // Within about a degree of straight up or down, y and z turn about nearly the same axis.
        // Roll is set to 0 and y takes the whole turn.
        y = det::Atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    Vec3 e = Vec3(x, y, z) * Rad2Deg;
    return {Repeat(e.x, 360.0f), Repeat(e.y, 360.0f), Repeat(e.z, 360.0f)};
}

Quat AngleAxis(float degrees, Vec3 axis) {
    return RadiansAbout(degrees * Deg2Rad, glm::normalize(axis));
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    float len = glm::length(forward);
    // A forward too short to have a direction gives the identity rotation.
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // Up is zero or parallel to forward, so world z stands in; if forward lies along z as well, x
    // is used.
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: local x, y, z in world
    return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    // glm::slerp, step for step, on the engine's own trigonometry.
    Quat z = b;
    float cosTheta = glm::dot(a, b);
    // The short way round.
    if (cosTheta < 0.0f) {
        // q and -q are the same rotation, and a negative dot means b is on the far side.
        z = -b;
        cosTheta = -cosTheta;
    }
    if (cosTheta > 1.0f - std::numeric_limits<float>::epsilon()) {
        // Nearly equal: sin(angle) would be a zero divisor.
        const auto mix = [t](float p, float q) { return p * (1.0f - t) + q * t; };
        return Quat(mix(a.w, z.w), mix(a.x, z.x), mix(a.y, z.y), mix(a.z, z.z));
    }
    // The branch above also takes dots rounded past 1, for which Acos would return NaN.
    const float angle = det::Acos(cosTheta);
    return (det::Sin((1.0f - t) * angle) * a + det::Sin(t * angle) * z) / det::Sin(angle);
}

float Angle(Quat a, Quat b) {
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    // The dot is the cosine of half the angle: 0.707 gives 45, doubled to 90 degrees.
    return 2.0f * det::Acos(std::min(d, 1.0f)) * Rad2Deg;
}

// A critically damped spring. From 0 to 10 at rest with smoothTime 1 and dt 0.1, omega is 2, exp
// about 0.819, and the result about 0.17 with velocity about 3.28.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    // Limiting the distance caps the speed, so the spring aims at a nearer target; original keeps
    // the real one for the overshoot test.
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // Never overshoot the target.
    if ((original - current > 0.0f) == (out > original)) {
        out = original;
        velocity = dt > 0 ? (out - original) / dt : 0.0f;
    }
    return out;
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    Vec3 original = target;
    float maxChange = maxSpeed * smoothTime;
    float len = glm::length(change);
    // Scales the whole vector, so the speed limit keeps the direction.
    if (len > maxChange && len > 0) change *= maxChange / len;
    target = current - change;
    Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    Vec3 out = target + (change + temp) * exp;
    // A positive dot means out has passed the target as seen from current; it then stops there
    // with zero velocity.
    if (glm::dot(original - current, out - original) > 0.0f) {
        out = original;
        velocity = dt > 0 ? (out - original) / dt : Vec3(0);
    }
    return out;
}

}  // namespace tw
