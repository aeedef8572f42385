/*
 * Renders small scenes into the shared window's frame and checks the counts the pipeline reports
 * afterwards, not the pixels. One test bounds the draw calls for a large crowd, the other compares
 * triangle counts near and far. Both skip when no window can be made.
 */
#include "tests/engine/render/RenderFixture.h"

namespace tw::test {

// 1,000 cubes in a 40 x 25 grid on the ground, in 20 materials.
struct Crowd : World {
    explicit Crowd(bool sameUniforms) {
        cube->SetActive(false);
        std::vector<std::shared_ptr<Material>> mats;
        for (int i = 0; i < 20; ++i) {
            auto m = Lit(HSVToRGB(static_cast<float>(i) / 20.0f, 0.6f, 0.9f));
            // Glossiness runs from 0 to 0.19, so no two materials agree on it and colour is no
            // longer their only difference.
            if (!sameUniforms) m->SetFloat("_Glossiness", 0.01f * static_cast<float>(i));
            mats.push_back(m);
        }
        for (int i = 0; i < 1000; ++i) {
            // For example, i = 85 is column 5 of row 2, giving x = -3.75 and z = 2.2.
            float x = static_cast<float>(i % 40) * 0.25f - 5.0f;
            float z = 1.0f + static_cast<float>(i / 40) * 0.6f;
            // Neighbouring cubes take different materials, so few draws are possible only if the
            // pipeline groups cubes itself. Each material gets 50 cubes.
            Prim(PrimitiveType::Cube, {x, 0.2f, z}, Vec3(0.15f, 0.4f, 0.15f),
                 mats[static_cast<size_t>(i) % mats.size()]);
        }
    }
};

TEST(Batching, ThousandCubesInTwentyMaterialsTakeFewDrawCalls) {
    Window* window = SharedWindow();
    if (!window) GTEST_SKIP() << "no GLES 3 context";
    struct Case {
        bool sameUniforms;
        int maxDraws;
    };
    for (Case c : {Case{true, 8}, Case{false, 30}}) {
        Crowd crowd(c.sameUniforms);
        RenderPipeline pipeline;
        pipeline.Render(crowd.scene, window->Frame());
        const RenderStats& s = pipeline.LastStats();
        SCOPED_TRACE(c.sameUniforms ? "colours only differ" : "floats differ too");
        // The cube that World brings is inactive, so it adds nothing to the count.
        EXPECT_EQ(s.VisibleRenderers, 1001) << "all cubes and the ground are in view";
        EXPECT_LT(s.DrawCalls, c.maxDraws);
        EXPECT_GE(s.ShadowCasters, 1000);
        // Each cube once in the camera pass and once in the shadow pass, 12 triangles each.
        EXPECT_GE(s.Triangles, 1000 * 12 * 2);
        if (c.sameUniforms) Read(window->Frame()).Save("render_batching.png");
    }
}

}  // namespace tw::test

namespace tw::test {

TEST(Batching, TinyOnScreenShapesDrawTheirLowDetailMesh) {
    Window* window = SharedWindow();
    if (!window) GTEST_SKIP() << "no GLES 3 context";
    auto sphere = Mesh::Primitive(PrimitiveType::Sphere);
    ASSERT_LT(sphere->LowDetail().TriangleCount(), sphere->TriangleCount());
    World w;
    // With no ground and no shadow pass, the sphere is counted once and the total can be matched
    // exactly.
    w.ground->SetActive(false);
    w.sun->Shadows = LightShadows::None;
    w.cube->Get<MeshRenderer>()->SetMesh(sphere);
    // One pipeline serves both distances, so the second check also shows that the counts start
    // afresh with each render.
    RenderPipeline pipeline;
    // Near: full detail. Far (a few pixels on screen): the coarse mesh.
    for (float z : {0.0f, 150.0f}) {
        w.cube->SetPosition({0, 2.2f, z});
        pipeline.Render(w.scene, window->Frame());
        int expected = z == 0 ? sphere->TriangleCount() : sphere->LowDetail().TriangleCount();
        EXPECT_EQ(pipeline.LastStats().Triangles, expected + 1) << "z " << z << " (+1: the sky)";
    }
}

}  // namespace tw::test
