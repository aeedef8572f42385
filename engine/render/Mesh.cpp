/*
 * Keeps a mesh's vertex arrays, indices and bounds, and generates the built-in shapes. Each setter
 * replaces one whole array and raises the version, which tells the device that its copy is stale;
 * lengths may disagree between setter calls, and IsValid checks the finished set. The shape makers
 * collect vertices and triangles in a Builder, with Lathe revolving a profile for the round ones,
 * and Finish moves the result into a new Mesh. Primitive builds one shared set on first use.
 */
#include "engine/render/Mesh.h"

#include <array>

#include "engine/render/GraphicsDevice.h"

namespace tw {

Mesh::Mesh() : id(GraphicsDevice::NewResourceId()) {}

Mesh::~Mesh() {
    GraphicsDevice::Release(id);
}

void Mesh::SetPositions(std::vector<Vec3> v) {
    positions = std::move(v);
    RecalculateBounds();
    Touch();
}
void Mesh::SetNormals(std::vector<Vec3> v) {
    normals = std::move(v);
    Touch();
}
void Mesh::SetUVs(std::vector<Vec2> v) {
    uvs = std::move(v);
    Touch();
}
void Mesh::SetColors(std::vector<Color> v) {
    colors = std::move(v);
    Touch();
}
void Mesh::SetIndices(std::vector<uint32_t> v) {
    indices = std::move(v);
    Touch();
}

void Mesh::SwapGeometry(std::vector<Vec3>& p, std::vector<Vec2>& uv, std::vector<Color>& c,
                        std::vector<uint32_t>& idx) {
    positions.swap(p);
    uvs.swap(uv);
    colors.swap(c);
    indices.swap(idx);
    // No normals come in with the swap, and old ones could differ in length from the new
    // positions, which IsValid rejects. The caller's vectors now hold the previous geometry.
    normals.clear();
    RecalculateBounds();
    Touch();
}

void Mesh::Clear() {
    positions.clear();
    normals.clear();
    uvs.clear();
    colors.clear();
    indices.clear();
    bounds = {};
    Touch();
}

bool Mesh::IsValid() const {
    size_t n = positions.size();
    // Normals, UVs and colours are optional: each is either empty or has one entry per position.
    // An empty mesh passes.
    if ((!normals.empty() && normals.size() != n) || (!uvs.empty() && uvs.size() != n) ||
        (!colors.empty() && colors.size() != n) || indices.size() % 3 != 0)
        return false;
    for (uint32_t i : indices)
        if (i >= n) return false;
    return true;
}

void Mesh::RecalculateNormals() {
    std::vector<Vec3> n(positions.size(), Vec3(0.0f));
    // The bound t + 2 < size skips a trailing incomplete triple and avoids the unsigned wrap that
    // size - 2 would give on an empty list.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= n.size() || b >= n.size() || c >= n.size()) continue;
        // Left unnormalized: its length is twice the triangle's area, so larger triangles weigh
        // more in the sum. Vertices that share a position but not an index are not smoothed
        // together.
        Vec3 f = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        n[a] += f;
        n[b] += f;
        n[c] += f;
    }
    for (Vec3& v : n) {
        float l = glm::length(v);
        // A vertex in no triangle, or whose face normals cancel out, gets +y instead of a division
        // by zero.
        v = l > 1e-12f ? v / l : Vec3(0, 1, 0);
    }
    SetNormals(std::move(n));
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        bounds = {};
        return;
    }
    // Seeded with a real vertex, so the box grows around the mesh's own points only.
    bounds = {positions[0], positions[0]};
    for (const Vec3& p : positions) bounds.Encapsulate(p);
}

namespace {

// Builds a shape and orients each triangle so its face normal agrees with its vertex normals.
struct Builder {
    std::vector<Vec3> p, n;
    std::vector<Vec2> uv;
    std::vector<uint32_t> idx;

    uint32_t Vertex(Vec3 pos, Vec3 nrm, Vec2 t) {
        p.push_back(pos);
        n.push_back(glm::normalize(nrm));
        uv.push_back(t);
        return static_cast<uint32_t>(p.size() - 1);
    }
    // The three vertices must have been added already, since their positions and normals decide
    // the winding. Callers may therefore pass corners in either direction.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        Vec3 f = glm::cross(p[b] - p[a], p[c] - p[a]);
        // Compares the squared length with a small threshold, not zero, because sin(Pi) in floats
        // can leave a pole ring with a tiny radius.
        if (glm::dot(f, f) < 1e-14f) return;  // degenerate (poles)
        if (glm::dot(f, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
        idx.insert(idx.end(), {a, b, c});
    }
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {  // a b c d around the edge
        // Both halves share the diagonal a-c and are tested separately, so a quad with one edge
        // collapsed at a pole still yields one triangle.
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    std::shared_ptr<Mesh> Finish(const char* name) {
        auto m = std::make_shared<Mesh>();
        m->Name = name;
        // Moving the arrays out leaves the Builder spent; it serves for one mesh.
        m->SetPositions(std::move(p));
        m->SetNormals(std::move(n));
        m->SetUVs(std::move(uv));
        m->SetIndices(std::move(idx));
        return m;
    }
};

struct ProfilePoint {
    float radius, y;
    Vec2 normal;  // (radial, y)
    float v;
};

// Revolves a profile (top to bottom) about the y axis.
void Lathe(Builder& b, const std::vector<ProfilePoint>& profile, int segments) {
    uint32_t base = static_cast<uint32_t>(b.p.size());
    for (const ProfilePoint& pp : profile)
        for (int j = 0; j <= segments; ++j) {
            // j runs up to segments inclusive, so the seam has two vertices in the same place,
            // with u = 0 and u = 1. Sharing one would squeeze the whole texture backwards into the
            // last segment.
            float phi = 2 * Pi * static_cast<float>(j) / static_cast<float>(segments);
            Vec3 radial(std::cos(phi), 0, std::sin(phi));
            Vec3 nrm = radial * pp.normal.x + Vec3(0, pp.normal.y, 0);
            // Normalizing a zero vector would give NaN, so a profile point without a normal points
            // straight up or down by the sign of its y.
            if (glm::dot(nrm, nrm) < 1e-12f) nrm = Vec3(0, pp.y >= 0 ? 1.0f : -1.0f, 0);
            b.Vertex(radial * pp.radius + Vec3(0, pp.y, 0), nrm,
                     {static_cast<float>(j) / static_cast<float>(segments), pp.v});
        }
    uint32_t row = static_cast<uint32_t>(segments + 1);
    for (size_t i = 0; i + 1 < profile.size(); ++i)
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
            // Vertices lie row by row, one row per profile point. With 16 segments a row is 17
            // long, so i = 1, j = 2 gives the quad 19, 20, 37, 36 past base.
            uint32_t a = base + static_cast<uint32_t>(i) * row + j;
            b.Quad(a, a + 1, a + row + 1, a + row);
        }
}

void Disc(Builder& b, float y, float radius, int segments, bool up) {
    Vec3 nrm(0, up ? 1.0f : -1.0f, 0);
    // The disc has its own vertices even where it meets a lathed side, so the rim keeps a flat
    // normal and a hard edge.
    uint32_t c = b.Vertex({0, y, 0}, nrm, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(b.p.size());
    for (int j = 0; j < segments; ++j) {
        float phi = 2 * Pi * static_cast<float>(j) / static_cast<float>(segments);
        float x = std::cos(phi), z = std::sin(phi);
        b.Vertex({x * radius, y, z * radius}, nrm, {0.5f + 0.5f * x, 0.5f + 0.5f * z});
    }
    // The modulo closes the fan onto the first rim vertex. No duplicate is needed here, as the UVs
    // are a flat projection without a seam.
    for (int j = 0; j < segments; ++j)
        b.Triangle(c, first + static_cast<uint32_t>(j),
                   first + static_cast<uint32_t>((j + 1) % segments));
}

}  // namespace

std::shared_ptr<Mesh> Mesh::CreateSphere(int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        // The angle runs from 0 at the top pole to Pi at the bottom, and v from 1 to 0. The
        // defaults give 11 rows of 17 vertices.
        float a = Pi * static_cast<float>(i) / static_cast<float>(rings);
        profile.push_back({0.5f * std::sin(a),
                           0.5f * std::cos(a),
                           {std::sin(a), std::cos(a)},
                           1.0f - static_cast<float>(i) / static_cast<float>(rings)});
    }
    Builder b;
    Lathe(b, profile, segments);
    return b.Finish("Sphere");
}

std::shared_ptr<Mesh> Mesh::CreateCapsule(int segments, int capRings) {
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 1);
    std::vector<ProfilePoint> profile;
    for (int half = 0; half < 2; ++half) {
        float centre = half == 0 ? 0.5f : -0.5f;
        for (int k = 0; k <= capRings; ++k) {
            // The first half sweeps 0 to Pi/2 around y = 0.5, the second Pi/2 to Pi around y =
            // -0.5. Both include the widest ring, and the band Lathe puts between those two rings
            // is the straight wall.
            float a = Pi * 0.5f * (static_cast<float>(k) / static_cast<float>(capRings) + half);
            float y = centre + 0.5f * std::cos(a);
            profile.push_back({0.5f * std::sin(a), y, {std::sin(a), std::cos(a)}, (y + 1) / 2});
        }
    }
    Builder b;
    Lathe(b, profile, segments);
    return b.Finish("Capsule");
}

std::shared_ptr<Mesh> Mesh::CreateCylinder(int segments) {
    segments = std::max(segments, 3);
    Builder b;
    Lathe(b, {{0.5f, 1, {1, 0}, 1}, {0.5f, -1, {1, 0}, 0}}, segments);
    Disc(b, 1, 0.5f, segments, true);
    Disc(b, -1, 0.5f, segments, false);
    return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> Mesh::CreateCube() {
    // Per face: normal, texture u axis, texture v axis (front and back read upright from the
    // camera at -z, the top runs u along +x and v into the screen).
    struct Face {
        Vec3 n, u, v;
    };
    const std::array<Face, 6> faces = {{
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    }};
    Builder b;
    for (const Face& f : faces) {
        uint32_t q[4];
        const Vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k) {
            Vec2 t = corners[k];
            // Shifting the corner by 0.5 centres the face: for the first face, corner (0, 0) lands
            // at (-0.5, -0.5, -0.5). Faces share no vertices, so each keeps its own normal and
            // full UV square.
            q[k] = b.Vertex(f.n * 0.5f + f.u * (t.x - 0.5f) + f.v * (t.y - 0.5f), f.n, t);
        }
        b.Quad(q[0], q[1], q[2], q[3]);
    }
    return b.Finish("Cube");
}

std::shared_ptr<Mesh> Mesh::CreateQuad() {
    Builder b;
    Vec3 n(0, 0, -1);
    uint32_t a = b.Vertex({-0.5f, -0.5f, 0}, n, {0, 0});
    uint32_t c = b.Vertex({0.5f, -0.5f, 0}, n, {1, 0});
    uint32_t d = b.Vertex({0.5f, 0.5f, 0}, n, {1, 1});
    uint32_t e = b.Vertex({-0.5f, 0.5f, 0}, n, {0, 1});
    // This order's cross product points to +z, against n, so Triangle swaps two corners of each
    // half to make the quad face -z.
    b.Quad(a, c, d, e);
    return b.Finish("Quad");
}

std::shared_ptr<Mesh> Mesh::Primitive(PrimitiveType type) {
    // Kept for the whole process (never destroyed after the device is gone).
    static const auto* shapes = [] {
        // The order must match PrimitiveType, whose value is the index into this array. Cube and
        // quad get no coarser version, so their LowDetail is the mesh itself.
        auto* s = new std::array<std::shared_ptr<Mesh>, 5>{
            CreateSphere(), CreateCapsule(), CreateCylinder(), CreateCube(), CreateQuad()};
        // Soft shadows and small sizes hide the facets; vertices are what software GL pays for.
        (*s)[0]->SetLowDetail(CreateSphere(10, 6));
        (*s)[1]->SetLowDetail(CreateCapsule(10, 2));
        (*s)[2]->SetLowDetail(CreateCylinder(10));
        return s;
    }();
    return (*shapes)[static_cast<size_t>(type)];
}

}  // namespace tw
