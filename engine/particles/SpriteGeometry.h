#pragma once
// Vertex arrays of camera-facing sprites (particle billboards, trail ribbons) in world space,
// ready to be copied into a dynamic mesh: positions, uvs, per-vertex colours, triangles.
#include <cstdint>
#include <vector>

#include "engine/scene/Math.h"

namespace tw {

struct SpriteGeometry {
    std::vector<Vec3> Positions;
    std::vector<Vec2> UVs;
    std::vector<Color> Colors;
    std::vector<uint32_t> Indices;

    void Clear();
    /// Room for this many vertices and triangles in all.
    void Reserve(int vertices, int triangles);
    int VertexCount() const { return static_cast<int>(Positions.size()); }
    int TriangleCount() const { return static_cast<int>(Indices.size() / 3); }
    /// A square of side size centred on center, spanned by right and up (unit vectors);
    /// uv (0, 0) at centre - right - up; front faces toward a viewer looking along
    /// right x up (a camera's forward).
    void AddBillboard(Vec3 center, float size, Vec3 right, Vec3 up, Color color);
    void AddVertex(Vec3 p, Vec2 uv, Color c);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
};

}  // namespace tw
