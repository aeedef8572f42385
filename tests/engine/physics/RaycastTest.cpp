// Ray casts into a caller's buffer on a real Bullet world.
#include <gtest/gtest.h>

#include "engine/scene/Object.h"
#include "tests/support/PhysicsFixture.h"

namespace tw {
namespace {

class RaycastTest : public PhysicsFixture {
protected:
    void SetUp() override {
        floor = Floor();
        low = StaticBox("Low", Vec3(0, 1, 0), Vec3(1.0f));    // top at 1.5
        high = StaticBox("High", Vec3(0, 4, 0), Vec3(1.0f));  // top at 4.5
    }
    Object *floor, *low, *high;
    RaycastHit hits[16];
};

TEST_F(RaycastTest, AllHitsNearestFirst) {
    // The direction has length 2 on purpose: distances must still come out in world units, so High
    // is expected at 10 − 4.5 = 5.5 and not at half of that.
    int n = Physics().Raycast(Vec3(0, 10, 0), Vec3(0, -2, 0), 30, hits, 16);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(hits[0].HitCollider, high->Get<Collider>());
    EXPECT_EQ(hits[1].HitCollider, low->Get<Collider>());
    EXPECT_EQ(hits[2].HitCollider, floor->Get<Collider>());
    EXPECT_NEAR(hits[0].Distance, 5.5f, 1e-3f);
    EXPECT_NEAR(hits[1].Point.y, 1.5f, 1e-3f);
    EXPECT_NEAR(hits[2].Distance, 10.0f, 1e-3f);
    EXPECT_NEAR(hits[0].Normal.y, 1.0f, 1e-3f);
    // A static box has a collider but no rigid body, so the hit carries a null body.
    EXPECT_EQ(hits[0].HitBody, nullptr);
}

TEST_F(RaycastTest, SmallBufferKeepsTheNearestAndRangeCutsOff) {
    RaycastHit two[2];
    // Three colliders lie in range but the buffer holds two: the result counts the hits written,
    // and the farthest one, the floor, is dropped.
    EXPECT_EQ(Physics().Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 30, two, 2), 2);
    EXPECT_EQ(two[0].HitCollider, high->Get<Collider>());
    EXPECT_EQ(two[1].HitCollider, low->Get<Collider>());
    // A range of 7 ends at y = 3, past High's top at 5.5 but short of Low's at 8.5.
    EXPECT_EQ(Physics().Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 7, hits, 16), 1);
    RaycastHit nearest;
    // This ray starts in the gap under High, so Low comes first.
    ASSERT_TRUE(Physics().Raycast(Vec3(0, 3, 0), Vec3(0, -1, 0), 30, nearest));
    EXPECT_EQ(nearest.HitCollider, low->Get<Collider>());
    EXPECT_FALSE(Physics().Raycast(Vec3(5, 10, 0), Vec3(0, 1, 0), 30, nearest));
}

TEST_F(RaycastTest, BadArgumentsFindNothing) {
    // A zero direction, a zero range, a zero capacity and a null buffer each give a count of 0.
    EXPECT_EQ(Physics().Raycast(Vec3(0, 10, 0), Vec3(0.0f), 30, hits, 16), 0);
    EXPECT_EQ(Physics().Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 0, hits, 16), 0);
    EXPECT_EQ(Physics().Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 30, hits, 0), 0);
    EXPECT_EQ(Physics().Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 30, nullptr, 4), 0);
}

TEST_F(RaycastTest, FindsTheChildColliderOfAMovingCompoundBody) {
    Object* body = GetScene().Create("Body");
    body->SetPosition(Vec3(3, 8, 0));
    auto* rb = body->Add<RigidBody>();
    rb->SetUseGravity(false);
    Object* top = GetScene().Create("Top", body);
    auto* topCollider = top->Add<SphereCollider>(0.3f);
    Object* bottom = GetScene().Create("Bottom", body);
    bottom->SetLocalPosition(Vec3(0, -1, 0));
    auto* bottomCollider = bottom->Add<BoxCollider>(Vec3(0.5f));
    rb->SetVelocity(Vec3(-5, 0, 0));
    Step(10);  // now centred over x = 2
    int n = Physics().Raycast(Vec3(2, 20, 0), Vec3(0, -1, 0), 30, hits, 16);
    // The floor is below as well, hence at least two; Low ends at x = 0.5 and stays out of the
    // way.
    ASSERT_GE(n, 2);
    EXPECT_EQ(hits[0].HitCollider, topCollider);
    EXPECT_EQ(hits[1].HitCollider, bottomCollider);
    EXPECT_EQ(hits[0].HitBody, rb);
    EXPECT_NEAR(hits[0].Point.y, 8.3f, 1e-3f);
    // Colliders added this frame are found before any step runs.
    StaticBox("New", Vec3(-4, 1, 0), Vec3(1.0f));
    EXPECT_EQ(Physics().Raycast(Vec3(-4, 10, 0), Vec3(0, -1, 0), 30, hits, 16), 2);
}

}  // namespace
}  // namespace tw
