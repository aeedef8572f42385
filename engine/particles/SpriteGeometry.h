#pragma once
// Vertex arrays of camera-facing sprites (particle billboards, trail ribbons) in world space,
// ready to be copied into a dynamic mesh: positions, uvs, per-vertex colours, triangles.
#include <cstddef>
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
    /// Appends this many vertices and indices, left for the caller to fill.
    void Grow(size_t vertices, size_t indices);
    /// The four vertices and six indices of AddBillboard, written at the given places.
    static void WriteBillboard(Vec3* pos, Vec2* uv, Color* col, uint32_t* idx, uint32_t base,
                               Vec3 center, float size, Vec3 right, Vec3 up, Color color) {
        Vec3 r = right * (0.5f * size);
        Vec3 u = up * (0.5f * size);
        pos[0] = center - r - u, pos[1] = center + r - u;
        pos[2] = center + r + u, pos[3] = center - r + u;
        uv[0] = {0, 0}, uv[1] = {1, 0}, uv[2] = {1, 1}, uv[3] = {0, 1};
        col[0] = col[1] = col[2] = col[3] = color;
        // Front faces toward the viewer: (b - a) x (c - a) along -forward = -(right x up).
        idx[0] = base, idx[1] = base + 2, idx[2] = base + 1;
        idx[3] = base, idx[4] = base + 3, idx[5] = base + 2;
    }
    void AddVertex(Vec3 p, Vec2 uv, Color c);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
};

}  // namespace tw
