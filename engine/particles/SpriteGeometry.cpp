/*
 * Collects sprite vertices in three parallel arrays plus triangle indices that refer to them. The
 * vertex arrays must stay equal in length, so the methods here change them together.
 */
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
    // Negative counts are treated as zero, since the cast would turn them into huge sizes.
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

void SpriteGeometry::Grow(size_t vertices, size_t indices) {
    Positions.resize(Positions.size() + vertices);
    UVs.resize(UVs.size() + vertices);
    Colors.resize(Colors.size() + vertices);
    Indices.resize(Indices.size() + indices);
}

void SpriteGeometry::AddBillboard(Vec3 center, float size, Vec3 right, Vec3 up, Color color) {
    // Read before Grow, while the size is still the index of the first new vertex: with 8 vertices
    // present, the square uses 8 to 11.
    auto base = static_cast<uint32_t>(Positions.size());
    Grow(4, 6);
    WriteBillboard(&Positions[base], &UVs[base], &Colors[base], &Indices[Indices.size() - 6], base,
                   center, size, right, up, color);
}

}  // namespace tw
