/*
 * Checks the helpers that make coloured primitives, their materials, colours and the ground
 * texture. Primitives take their material from a cache keyed by colour and glow, so many tests
 * compare material pointers rather than values, and the cache has to drop entries once no object
 * holds them. The fixture tests register the game's shaders first; the plain tests at the end do
 * without a scene, and the last one needs a process where the shader was never registered.
 */
#include "game/world/Gfx.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "game/fx/GameShaders.h"
#include "tests/support/PhysicsFixture.h"

namespace tw {
namespace {

// Registers the shaders before each test; without them materials come from the fallback template,
// which has no emission property to check.
class GfxTest : public PhysicsFixture {
protected:
    void SetUp() override { RegisterGameShaders(); }
    // The object must have a renderer. Comparing two results compares identity, so equal means one
    // shared material, not two alike.
    static std::shared_ptr<Material> MatOf(Object* o) {
        return o->Get<MeshRenderer>()->SharedMaterial();
    }
};

TEST_F(GfxTest, MaterialsAreSharedPerColourAndGlow) {
    Object* root = GetScene().Create("Root");
    Color c = Gfx::Hex("#9B5CFF");
    Object* a = Gfx::Prim(PrimitiveType::Cube, root, Vec3(0), Vec3(1), c);
    // A sphere against a cube: the shape has no part in which material is shared.
    Object* b = Gfx::Prim(PrimitiveType::Sphere, root, Vec3(2, 0, 0), Vec3(1), c);
    Object* glowing = Gfx::Prim(PrimitiveType::Cube, root, Vec3(4, 0, 0), Vec3(1), c, false,
                                std::nullopt, true, 0.5f);
    EXPECT_EQ(MatOf(a), MatOf(b));
    EXPECT_NE(MatOf(a), MatOf(glowing));

    auto m = MatOf(glowing);
    EXPECT_EQ(m->GetShader(), Gfx::Stylized());
    EXPECT_EQ(m->GetColor(), c);
    EXPECT_EQ(m->GetColor("_Emission"), c * 0.5f);
    EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.12f);
    // Glow multiplies all four channels, so zero glow clears the alpha as well.
    EXPECT_EQ(MatOf(a)->GetColor("_Emission"), Color(0, 0, 0, 0)) << "glow 0: black, clear";
}

// An endless course draws ever new scenery colours: materials nothing uses any more must not
// pile up, while those in use stay shared.
TEST_F(GfxTest, MaterialsNoLongerUsedAreLetGo) {
    Object* root = GetScene().Create("Root");
    const Color kept = Gfx::Hex("#3E9E4A");
    Object* keeper = Gfx::Prim(PrimitiveType::Cube, root, Vec3(0), Vec3(1), kept);
    // Each round and index pair gives a different colour, 20 * 500 = 10000 in all. The batch dies
    // at once, so its materials are unused before the next round starts.
    for (int round = 0; round < 20; ++round) {
        Object* batch = GetScene().Create("Batch", root);
        for (int i = 0; i < 500; ++i)
            Gfx::Prim(PrimitiveType::Sphere, batch, Vec3(0), Vec3(1),
                      Color(round / 20.0f, i / 500.0f, 0.5f, 1));
        GetScene().DestroyImmediate(batch);
    }
    // A loose bound: the cache may hold up to about six rounds of unused materials, so clean-up
    // needn't happen on every call.
    EXPECT_LT(Gfx::CachedCount(), 3000u) << "ten thousand colours came and went";
    Object* again = Gfx::Prim(PrimitiveType::Cube, root, Vec3(0), Vec3(1), kept);
    EXPECT_EQ(MatOf(again), MatOf(keeper)) << "a material still in use is still shared";
}

TEST_F(GfxTest, PrimPlacementShadowsAndColliders) {
    Object* root = GetScene().Create("Root");
    // The parent is off the origin so that local and world positions differ.
    root->SetPosition({10, 0, 0});
    Quat rot = Euler(0, 0, 30);
    Object* kept =
        Gfx::Prim(PrimitiveType::Cube, root, {1, 2, 3}, {2, 0.5f, 4}, Color::White(), true, rot);
    EXPECT_EQ(kept->Parent(), root);
    EXPECT_EQ(kept->LocalPosition(), Vec3(1, 2, 3)) << "local, not world placement";
    EXPECT_EQ(kept->LocalScale(), Vec3(2, 0.5f, 4));
    EXPECT_LT(Angle(kept->LocalRotation(), rot), 1e-3f);
    EXPECT_EQ(kept->GetAll<Collider>().size(), 1u);
    EXPECT_TRUE(kept->Get<MeshRenderer>()->CastShadows);

    // Shadows are asked for here, yet the glow overrides the request.
    Object* glow = Gfx::Prim(PrimitiveType::Sphere, root, {}, Vec3(1), Color::White(), false,
                             std::nullopt, true, 0.5f);
    EXPECT_FALSE(glow->Get<MeshRenderer>()->CastShadows) << "glow never casts";
    EXPECT_TRUE(glow->Get<MeshRenderer>()->ReceiveShadows);
    Object* flat = Gfx::Prim(PrimitiveType::Capsule, root, {}, Vec3(1), Color::White(), false,
                             std::nullopt, false);
    EXPECT_FALSE(flat->Get<MeshRenderer>()->CastShadows);
    EXPECT_TRUE(flat->GetAll<Collider>().empty()) << "removed at once, not at frame end";
}

// A shape made without its collider must not stop a body falling through it in the very step
// it was made.
TEST_F(GfxTest, PrimWithoutColliderIsNeverHit) {
    Floor(-10);
    // The box starts overlapping the slab made below, with no step in between. Unhindered it falls
    // at least 8 * 0.2 s = 1.6 m in ten steps, to -1.3 or lower, still far above the floor.
    RigidBody* box = DynamicBox("Falling", {0, 0.3f, 0}, Vec3(0.5f));
    box->SetVelocity({0, -8, 0});
    Gfx::Prim(PrimitiveType::Cube, nullptr, {0, 0, 0}, {4, 0.4f, 4}, Color::White(), false);
    Step(10);
    EXPECT_LT(box->Position().y, -0.5f);

    // The counterpart, 20 m away so the two pairs can't touch. It proves that this setup would
    // notice a collider.
    RigidBody* box2 = DynamicBox("Falling2", {20, 0.3f, 0}, Vec3(0.5f));
    box2->SetVelocity({0, -8, 0});
    Gfx::Prim(PrimitiveType::Cube, nullptr, {20, 0, 0}, {4, 0.4f, 4}, Color::White(), true);
    Step(10);
    EXPECT_GT(box2->Position().y, 0.2f) << "a kept collider does stop it";
}

TEST(GfxColours, ShadeAndHex) {
    EXPECT_EQ(Gfx::Shade(Color(1, 0.5f, 0.2f, 1), 0.7f), Color(0.7f, 0.35f, 0.14f, 1));
    // Shading darkens the colour channels and leaves alpha alone.
    EXPECT_EQ(Gfx::Shade(Color(1, 1, 1, 0.4f), 0.5f).a, 0.4f);
    struct Case {
        const char* text;
        Color want;
    };
    // Malformed text gives clear black, which its zero alpha tells apart from a real "#000000".
    // The cases are a missing hash, five digits, a letter beyond F and an empty string; lower case
    // is accepted.
    for (const Case& c : std::vector<Case>{
             {"#9B5CFF", {155 / 255.0f, 92 / 255.0f, 1, 1}},
             {"#000000", {0, 0, 0, 1}},
             {"#ffffff", {1, 1, 1, 1}},
             {"9B5CFF", {0, 0, 0, 0}},
             {"#9B5CF", {0, 0, 0, 0}},
             {"#9B5CFG", {0, 0, 0, 0}},
             {"", {0, 0, 0, 0}},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Gfx::Hex(c.text), c.want);
    }
}

TEST(GfxGround, FourBandsOfLightGrey) {
    auto tex = Gfx::GroundTex();
    ASSERT_EQ(tex, Gfx::GroundTex()) << "built once";
    ASSERT_EQ(tex->Width(), 128);
    ASSERT_EQ(tex->Height(), 128);
    EXPECT_TRUE(tex->MipChain());
    EXPECT_EQ(tex->Wrap, TextureWrapMode::Repeat);
    const auto& px = tex->Pixels();
    double bandSum[4] = {0, 0, 0, 0};
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const uint8_t* p = &px[(y * 128 + x) * 4];
            ASSERT_EQ(p[0], p[1]);
            ASSERT_EQ(p[1], p[2]);
            ASSERT_EQ(p[3], 255);
            int band = x / 32;
            // Odd bands are 7 % darker and the grain takes off up to 14 %, with one level of slack
            // for rounding. Light pixels thus span about 218 to 256 and dark ones 203 to 238.
            float lo = (band % 2 ? 0.93f : 1.0f) * 0.86f * 255 - 1;
            float hi = (band % 2 ? 0.93f : 1.0f) * 255 + 1;
            ASSERT_GE(p[0], lo) << x << "," << y;
            ASSERT_LE(p[0], hi) << x << "," << y;
            bandSum[band] += p[0];
        }
    // The two ranges overlap, so a single pixel can't prove its band; sums over equally many
    // pixels can.
    EXPECT_GT(bandSum[0], bandSum[1]);
    EXPECT_GT(bandSum[2], bandSum[1]);
    EXPECT_GT(bandSum[2], bandSum[3]);
}

// Run alone (ctest runs each test in its own process) the stylised shader is not registered.
TEST(GfxFallback, MaterialsKeepTheirColourWithoutTheShader) {
    // Registration lasts for the whole process, so after any fixture test this case can't be
    // reached.
    if (Shader::Find("Tumblewick/Stylized")) GTEST_SKIP() << "shader registered in this process";
    Loop loop;
    auto m = Gfx::Mat(Color(0.2f, 0.4f, 0.6f, 1), 1.0f);
    EXPECT_EQ(m->GetColor(), Color(0.2f, 0.4f, 0.6f, 1));
    // The requested glow is dropped without an error, since the fallback has nowhere to put it.
    EXPECT_FALSE(m->HasProperty("_Emission"));
    EXPECT_EQ(Gfx::NewMat()->GetShader(), m->GetShader()) << "copies of one fallback template";
}

}  // namespace
}  // namespace tw
