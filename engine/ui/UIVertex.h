#pragma once
// One corner of an interface quad. Graphics fill quads (four vertices each, counter-clockwise
// from the lower left) in their element's local reference units; the canvas moves them to
// screen pixels when it builds its batches.
#include <algorithm>
#include <vector>

#include "engine/scene/Math.h"

namespace tw {

struct UIVertex {
    Vec2 Position{0.0f};
    Vec2 UV{0.0f};
    Color Tint = Color::White();
};

/// Axis-aligned rectangle: position of the lower-left corner and size.
struct UIRect {
    float X = 0, Y = 0, Width = 0, Height = 0;

    float XMax() const { return X + Width; }
    float YMax() const { return Y + Height; }
    Vec2 Min() const { return {X, Y}; }
    Vec2 Max() const { return {X + Width, Y + Height}; }
    Vec2 Size() const { return {Width, Height}; }
    Vec2 Center() const { return {X + Width * 0.5f, Y + Height * 0.5f}; }
    bool Contains(Vec2 p) const {
        return p.x >= X && p.y >= Y && p.x < X + Width && p.y < Y + Height;
    }
    bool operator==(const UIRect&) const = default;

    static UIRect MinMax(Vec2 a, Vec2 b) { return {a.x, a.y, b.x - a.x, b.y - a.y}; }
    /// The overlap (zero size when there is none).
    static UIRect Intersect(const UIRect& a, const UIRect& b) {
        float x0 = std::max(a.X, b.X), y0 = std::max(a.Y, b.Y);
        float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
};

/// Appends the quad (lo, hi) with texture corners (uvLo, uvHi).
inline void AddQuad(std::vector<UIVertex>& out, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, Color c) {
    out.push_back({{lo.x, lo.y}, {uvLo.x, uvLo.y}, c});
    out.push_back({{hi.x, lo.y}, {uvHi.x, uvLo.y}, c});
    out.push_back({{hi.x, hi.y}, {uvHi.x, uvHi.y}, c});
    out.push_back({{lo.x, hi.y}, {uvLo.x, uvHi.y}, c});
}

}  // namespace tw
