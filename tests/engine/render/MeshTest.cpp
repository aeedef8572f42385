/*
 * Checks mesh geometry on the CPU: first the built-in primitives, then a mesh assembled by hand.
 * One parameterized test runs the same size, normal and winding checks on each listed shape, and a
 * second test covers facts particular to single shapes. The last one walks a custom mesh through
 * valid and broken states.
 */
#include <gtest/gtest.h>

#include "engine/render/Mesh.h"

namespace tw {
namespace {

// One row of the parameterized test. min and max are the exact corners expected of the bounds, and
// name labels both the failure messages and the generated test.
struct ShapeCase {
    PrimitiveType type;
    const char* name;
    Vec3 min, max;
};

class Primitives : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Primitives, SizesNormalsAndWindingMatchTheShape) {
    const ShapeCase& c = GetParam();
    auto mesh = Mesh::Primitive(c.type);
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->IsValid());
    EXPECT_GT(mesh->VertexCount(), 3);
    EXPECT_GT(mesh->TriangleCount(), 1);
    EXPECT_LT(mesh->TriangleCount(), 1200) << "keep primitives cheap: scenes hold hundreds";
    EXPECT_EQ(mesh->Normals().size(), mesh->Positions().size());
    EXPECT_EQ(mesh->UVs().size(), mesh->Positions().size());

    const Bounds& b = mesh->GetBounds();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(b.Min[i], c.min[i], 1e-4f) << c.name << " axis " << i;
        EXPECT_NEAR(b.Max[i], c.max[i], 1e-4f) << c.name << " axis " << i;
    }
    // ASSERT stops at the first bad normal, so a broken mesh does not print a failure for each
    // vertex.
    for (const Vec3& n : mesh->Normals()) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);

    // Every face's (b - a) x (c - a) points the way its vertex normals do: the renderer's
    // culling relies on it, and a flipped triangle would vanish from the camera's view.
    const auto& p = mesh->Positions();
    const auto& n = mesh->Normals();
    const auto& idx = mesh->Indices();
    // Indices come in threes, one triangle per step.
    for (size_t t = 0; t < idx.size(); t += 3) {
        Vec3 f = glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
        // Two edges that are parallel or of zero length give a zero cross product, which has no
        // direction to compare.
        ASSERT_GT(glm::length(f), 0.0f) << "degenerate triangle " << t / 3;
        // On curved shapes the three corner normals differ, so the face is compared with their
        // sum. A positive dot product means both point to the same side.
        ASSERT_GT(glm::dot(f, n[idx[t]] + n[idx[t + 1]] + n[idx[t + 2]]), 0.0f)
            << c.name << " triangle " << t / 3 << " faces inward";
    }
}

INSTANTIATE_TEST_SUITE_P(
    All, Primitives,
    ::testing::Values(
        ShapeCase{PrimitiveType::Sphere, "sphere", Vec3(-0.5f), Vec3(0.5f)},
        ShapeCase{PrimitiveType::Capsule, "capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        ShapeCase{PrimitiveType::Cylinder, "cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        ShapeCase{PrimitiveType::Cube, "cube", Vec3(-0.5f), Vec3(0.5f)},
        ShapeCase{PrimitiveType::Quad, "quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Primitives, SurfacesSitOnTheirNominalShapes) {
    // Sphere and capsule vertices lie at radius 0.5 from the centre / the axis segment.
    for (const Vec3& v : Mesh::Primitive(PrimitiveType::Sphere)->Positions())
        ASSERT_NEAR(glm::length(v), 0.5f, 1e-4f);
    for (const Vec3& v : Mesh::Primitive(PrimitiveType::Capsule)->Positions()) {
        // Finds the nearest point on the capsule's inner segment. The top vertex (0, 1, 0) clamps
        // to (0, 0.5, 0), and a side vertex at y = 0.2 keeps its own height; both are 0.5 away.
        Vec3 onAxis(0, Clamp(v.y, -0.5f, 0.5f), 0);
        ASSERT_NEAR(glm::length(v - onAxis), 0.5f, 1e-4f);
    }
    auto quad = Mesh::Primitive(PrimitiveType::Quad);
    for (const Vec3& n : quad->Normals()) EXPECT_EQ(n, Vec3(0, 0, -1)) << "faces the camera";
    // Six faces with four corners each: corners are not shared between faces, so each face keeps
    // its own normal.
    EXPECT_EQ(Mesh::Primitive(PrimitiveType::Cube)->VertexCount(), 24) << "flat faces";
    // Repeated calls return the same mesh object, so a change made through one caller would reach
    // the others.
    EXPECT_EQ(Mesh::Primitive(PrimitiveType::Cube).get(),
              Mesh::Primitive(PrimitiveType::Cube).get());
}

TEST(CustomMesh, ArraysBoundsNormalsAndValidity) {
    Mesh m;
    // The fourth vertex belongs to no triangle, yet the bounds below include it: they follow the
    // positions, not the indices.
    m.SetPositions({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 3, -1}});
    m.SetIndices({0, 1, 2});
    EXPECT_TRUE(m.IsValid());
    EXPECT_EQ(m.GetBounds().Min, Vec3(0, 0, -1));
    EXPECT_EQ(m.GetBounds().Max, Vec3(2, 3, 0));
    m.RecalculateNormals();
    // (b - a) x (c - a) = (0,1,0) x (1,0,0) = -z.
    EXPECT_NEAR(glm::dot(m.Normals()[0], Vec3(0, 0, -1)), 1.0f, 1e-5f);

    uint64_t v = m.Version();
    // Four colours for four vertices, keeping the array lengths equal.
    m.SetColors({Color::White(), Color::White(), Color::White(), Color::White()});
    EXPECT_GT(m.Version(), v) << "the device re-uploads on change";

    m.SetIndices({0, 1, 7});
    EXPECT_FALSE(m.IsValid()) << "index past the vertices";
    m.SetIndices({0, 1});
    EXPECT_FALSE(m.IsValid()) << "not whole triangles";
    // Restores good indices, so the single UV against four vertices is the only thing left to
    // reject.
    m.SetIndices({0, 1, 2});
    m.SetUVs({{0, 0}});
    EXPECT_FALSE(m.IsValid()) << "arrays of different lengths";
}

}  // namespace
}  // namespace tw
