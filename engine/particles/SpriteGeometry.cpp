#include "engine/particles/SpriteGeometry.h"

#include <algorithm>

namespace tw {

void SpriteGeometry::Clear() {
    Positions.clear();
    UVs.clear();
    Colors.clear();
    Indices.clear();
}

void SpriteGeometry::Reserve(int vertices, int triangles) {
    auto v = static_cast<size_t>(std::max(vertices, 0));
    Positions.reserve(v);
    UVs.reserve(v);
    Colors.reserve(v);
    Indices.reserve(3 * static_cast<size_t>(std::max(triangles, 0)));
}

void SpriteGeometry::AddVertex(Vec3 p, Vec2 uv, Color c) {
    Positions.push_back(p);
    UVs.push_back(uv);
    Colors.push_back(c);
}

void SpriteGeometry::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    Indices.push_back(a);
    Indices.push_back(b);
    Indices.push_back(c);
}

void SpriteGeometry::AddBillboard(Vec3 center, float size, Vec3 right, Vec3 up, Color color) {
    Vec3 r = right * (0.5f * size);
    Vec3 u = up * (0.5f * size);
    auto base = static_cast<uint32_t>(Positions.size());
    AddVertex(center - r - u, {0, 0}, color);
    AddVertex(center + r - u, {1, 0}, color);
    AddVertex(center + r + u, {1, 1}, color);
    AddVertex(center - r + u, {0, 1}, color);
    // Front faces toward the viewer: (b - a) x (c - a) along -forward = -(right x up).
    AddTriangle(base, base + 2, base + 1);
    AddTriangle(base, base + 3, base + 2);
}

}  // namespace tw
