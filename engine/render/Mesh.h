#pragma once
// Triangle mesh in CPU memory; the graphics device keeps its own copy and refreshes it when
// Version() changes. Front faces: (b - a) x (c - a) points out of the surface, which in this
// world's left-handed view reads clockwise on screen.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Bounds.h"
#include "engine/scene/Math.h"

namespace tw {

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Quad };

class Mesh {
public:
    Mesh();
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string Name;
    /// Hint that the contents change often (particles, trails).
    bool Dynamic = false;

    void SetPositions(std::vector<Vec3> v);
    void SetNormals(std::vector<Vec3> v);
    void SetUVs(std::vector<Vec2> v);
    /// Per-vertex colours; without them vertices read as white.
    void SetColors(std::vector<Color> v);
    void SetIndices(std::vector<uint32_t> v);
    /// Trades these arrays for the mesh's own (normals are dropped): a dynamic mesh rebuilt
    /// every frame this way keeps both sets of arrays at their size and allocates nothing.
    void SwapGeometry(std::vector<Vec3>& positions, std::vector<Vec2>& uvs,
                      std::vector<Color>& colors, std::vector<uint32_t>& indices);
    /// Clears everything (keeps the name).
    void Clear();

    const std::vector<Vec3>& Positions() const { return positions; }
    const std::vector<Vec3>& Normals() const { return normals; }
    const std::vector<Vec2>& UVs() const { return uvs; }
    const std::vector<Color>& Colors() const { return colors; }
    const std::vector<uint32_t>& Indices() const { return indices; }

    /// Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& GetBounds() const { return bounds; }

    int VertexCount() const { return static_cast<int>(positions.size()); }
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
    /// False when arrays disagree in length or an index is out of range (such a mesh is not drawn).
    bool IsValid() const;

    /// A coarser stand-in (inside this mesh) drawn into the shadow map and for objects only a
    /// few pixels big.
    void SetLowDetail(std::shared_ptr<Mesh> m) { lowDetail = std::move(m); }
    const Mesh& LowDetail() const { return lowDetail ? *lowDetail : *this; }

    uint64_t Id() const { return id; }
    uint64_t Version() const { return version; }

    /// The shared built-in shape (never modify it). Sizes: sphere diameter 1; capsule height 2
    /// along y, radius 0.5; cylinder height 2 along y, radius 0.5; cube 1; quad 1 x 1 in the xy
    /// plane facing -z.
    static std::shared_ptr<Mesh> Primitive(PrimitiveType type);

    static std::shared_ptr<Mesh> CreateSphere(int segments = 16, int rings = 10);
    static std::shared_ptr<Mesh> CreateCapsule(int segments = 16, int capRings = 4);
    static std::shared_ptr<Mesh> CreateCylinder(int segments = 16);
    static std::shared_ptr<Mesh> CreateCube();
    static std::shared_ptr<Mesh> CreateQuad();

private:
    void Touch() { ++version; }

    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;
    Bounds bounds;
    std::shared_ptr<Mesh> lowDetail;
    uint64_t id;
    uint64_t version = 1;
};

}  // namespace tw
