#include <gtest/gtest.h>

#include "engine/scene/Scene.h"

namespace tw {
namespace {

constexpr float Eps = 1e-4f;

void ExpectVec(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, Eps);
    EXPECT_NEAR(got.y, want.y, Eps);
    EXPECT_NEAR(got.z, want.z, Eps);
}

void ExpectRot(Quat got, Quat want) {
    EXPECT_LT(Angle(got, want), 0.01f);
}

class TransformTest : public ::testing::Test {
protected:
    // parent: at (1, 2, 3), turned 90° about z (x -> y), scaled 2.
    void SetUp() override {
        parent = scene.Create("parent");
        parent->SetLocalPosition({1, 2, 3});
        parent->SetLocalEuler({0, 0, 90});
        parent->SetLocalScale(Vec3(2));
        child = scene.Create("child", parent);
    }
    Scene scene;
    Object* parent = nullptr;
    Object* child = nullptr;
};

TEST_F(TransformTest, ChildWorldPoseComposesParentTranslationRotationAndScale) {
    child->SetLocalPosition({1, 0, 0});
    child->SetLocalEuler({0, 0, 30});
    ExpectVec(child->Position(), {1, 4, 3});
    ExpectRot(child->Rotation(), Euler(0, 0, 120));
    ExpectVec(child->LossyScale(), Vec3(2));
    ExpectVec(child->Right(), {std::cos(120 * Deg2Rad), std::sin(120 * Deg2Rad), 0});
    ExpectVec(child->Forward(), {0, 0, 1});
    // Points and directions in and out of the child's frame.
    ExpectVec(child->TransformPoint({0, 1, 0}), Vec3(1, 4, 3) + 2.0f * child->Up());
    ExpectVec(child->InverseTransformPoint(child->TransformPoint({0.3f, -2, 5})), {0.3f, -2, 5});
    ExpectVec(child->InverseTransformDirection(child->Up()), {0, 1, 0});
    ExpectVec(Vec3(child->LocalToWorld() * child->WorldToLocal() * Vec4(7, 8, 9, 1)), {7, 8, 9});
}

TEST_F(TransformTest, SettingWorldPoseSolvesTheLocalPose) {
    child->SetPosition({1, 2, 7});
    child->SetRotation(Euler(0, 90, 0));
    ExpectVec(child->LocalPosition(), {0, 0, 2});  // 4 m deeper, halved by the scale
    ExpectVec(child->Position(), {1, 2, 7});
    ExpectRot(child->Rotation(), Euler(0, 90, 0));
    ExpectRot(parent->Rotation() * child->LocalRotation(), Euler(0, 90, 0));

    child->Translate({0, 1, 0});
    ExpectVec(child->Position(), {1, 3, 7});
    ExpectVec(child->LocalPosition(), {0.5f, 0, 2});
}

TEST_F(TransformTest, RotateTurnsAboutLocalAxes) {
    Object* o = scene.Create("o");
    o->SetLocalEuler({0, 90, 0});   // local x now points along -z
    o->Rotate({0, 0, 90});          // about its own z, which is world +x
    ExpectVec(o->Up(), {0, 0, 1});  // a quarter turn about world x takes y to z
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseOrLocalPose) {
    Object* loose = scene.Create("loose");
    loose->SetPosition({5, 1, -2});
    loose->SetRotation(Euler(10, 20, 30));
    loose->SetLocalScale({2, 4, 6});

    loose->SetParent(parent, true);
    EXPECT_EQ(loose->Parent(), parent);
    ExpectVec(loose->Position(), {5, 1, -2});
    ExpectRot(loose->Rotation(), Euler(10, 20, 30));
    ExpectVec(loose->LossyScale(), {2, 4, 6});
    ExpectVec(loose->LocalScale(), {1, 2, 3});

    // Back out with the local pose kept: the world pose now equals the old local one.
    Vec3 lp = loose->LocalPosition();
    Quat lr = loose->LocalRotation();
    loose->SetParent(nullptr, false);
    ExpectVec(loose->Position(), lp);
    ExpectRot(loose->Rotation(), lr);
    EXPECT_TRUE(parent->Children().size() == 1 && parent->Children()[0] == child);

    // The reverse: under the parent with the local pose kept.
    loose->SetParent(parent, false);
    ExpectVec(loose->LocalPosition(), lp);
    ExpectVec(loose->Position(), parent->TransformPoint(lp));
}

TEST_F(TransformTest, ReparentingIntoOwnSubtreeIsRefused) {
    Object* grandchild = scene.Create("grandchild", child);
    parent->SetParent(grandchild);
    EXPECT_EQ(parent->Parent(), nullptr);
    parent->SetParent(parent);
    EXPECT_EQ(parent->Parent(), nullptr);
    EXPECT_EQ(grandchild->Root(), parent);
}

TEST_F(TransformTest, StampGrowsWhenAnyAncestorMoves) {
    Object* grandchild = scene.Create("grandchild", child);
    Vec3 before = grandchild->Position();
    uint64_t s0 = grandchild->TransformStamp();

    parent->SetLocalPosition({0, 0, 0});
    uint64_t s1 = grandchild->TransformStamp();
    EXPECT_GT(s1, s0);
    EXPECT_NE(grandchild->Position(), before);

    child->SetLocalScale(Vec3(3));
    uint64_t s2 = grandchild->TransformStamp();
    EXPECT_GT(s2, s1);
    grandchild->SetParent(nullptr);
    EXPECT_GT(grandchild->TransformStamp(), s2);

    // Reading does not change it; moving an unrelated object does not move it backwards.
    uint64_t s3 = grandchild->TransformStamp();
    (void)grandchild->Position();
    scene.Create("other")->SetLocalPosition({1, 1, 1});
    EXPECT_EQ(grandchild->TransformStamp(), s3);
}

TEST_F(TransformTest, CachedWorldMatrixFollowsAncestorChanges) {
    child->SetLocalPosition({1, 0, 0});
    ExpectVec(child->Position(), {1, 4, 3});  // caches
    parent->SetLocalEuler({0, 0, 0});
    ExpectVec(child->Position(), {3, 2, 3});
    parent->SetLocalScale(Vec3(1));
    ExpectVec(child->Position(), {2, 2, 3});
}

}  // namespace
}  // namespace tw
