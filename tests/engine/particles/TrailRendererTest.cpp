// Trails: which points are kept, and the ribbon drawn through them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/particles/TrailRenderer.h"
#include "engine/platform/Time.h"
#include "engine/scene/Scene.h"

namespace tw {
namespace {

// Drives a trail by hand, without a frame loop: the helper advances the static game clock, shifts
// the object and then records, so point ages and gaps follow from frame counts and step sizes. The
// tests read the kept points directly or build a ribbon for a camera position. Setup resets the
// clock because it outlives each test.
class TrailRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        obj = scene.Create("Hand");
        trail = obj->Add<TrailRenderer>();
        trail->Time = 0.3f;
        trail->MinVertexDistance = 0.05f;
    }
    // Moves along +x by step per frame of dt, recording after each move.
    void Move(int frames, float step, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) {
            Time::GameTime += dt;
            obj->Translate({step, 0, 0});
            trail->Record();
        }
    }

    Scene scene;
    Object* obj = nullptr;
    TrailRenderer* trail = nullptr;
};

TEST_F(TrailRendererTest, PointsAreSpacedByTheMinimumDistance) {
    // Five seconds outlasts the 2 s that 120 frames take, so no point expires while the gaps are
    // checked.
    trail->Time = 5;
    Move(120, 0.012f);
    const auto& pts = trail->Points();
    ASSERT_GE(pts.size(), 4u);
    for (size_t i = 1; i < pts.size(); ++i) {
        float d = glm::distance(pts[i].Position, pts[i - 1].Position);
        EXPECT_GE(d, 0.05f - 1e-5f);
        // A point lands on the first frame at or past the minimum, so the overshoot stays under
        // one step: four steps make 0.048, the fifth 0.060.
        EXPECT_LT(d, 0.05f + 0.012f + 1e-5f);
    }
    // Standing still adds nothing.
    size_t n = pts.size();
    Move(5, 0.0f);
    EXPECT_LE(trail->Points().size(), n);
}

TEST_F(TrailRendererTest, PointsExpireAfterTheTrailTime) {
    Move(120, 0.02f);
    double now = Time::GameTime;
    for (const auto& p : trail->Points()) EXPECT_LE(now - p.Time, 0.3 + 1e-9);
    // Steps of 0.02 keep every third frame: 1, 4 and so on to 118. At frame 120 the oldest
    // survivor is from frame 103, 17 frames or 0.283 s old, which just meets this bound, so
    // another frame count may miss it.
    EXPECT_GE(now - trail->Points().front().Time, 0.3 - 1.0 / 60.0 - 1e-9);
    // Switched off: nothing new, the rest ages away.
    trail->Emitting = false;
    Move(10, 0.02f);
    EXPECT_LT(trail->Points().back().Position.x, obj->Position().x - 0.1f);
    // Twenty frames without emitting last 0.333 s, longer than the 0.3 s lifetime, so even the
    // newest point is gone.
    Move(10, 0.02f);
    EXPECT_TRUE(trail->Points().empty());
    SpriteGeometry g;
    trail->BuildRibbon({0, 0, -10}, g);
    EXPECT_EQ(g.VertexCount(), 0);
}

TEST_F(TrailRendererTest, RibbonFacesTheCameraWithWidthAndColourByAge) {
    trail->WidthCurve = ParticleCurve::Linear(0, 0.12f, 1, 0);
    trail->ColorGradient.SetKeys({{Color(1, 0, 0), 0}, {Color(0, 0, 1), 1}},
                                 {{0.75f, 0}, {0.0f, 1}});
    obj->SetPosition({0, 1, 0});
    Move(30, 0.02f);
    Vec3 cam(0.3f, 2, -10);
    SpriteGeometry g;
    trail->BuildRibbon(cam, g);
    size_t n = trail->Points().size();
    // The head at the object, then every point.
    ASSERT_EQ(size_t(g.VertexCount()), 2 * (n + 1));
    EXPECT_EQ(g.TriangleCount(), int(2 * n));
    for (int i = 0; i < g.VertexCount(); i += 2) {
        Vec3 a = g.Positions[size_t(i)], b = g.Positions[size_t(i + 1)];
        Vec3 mid = 0.5f * (a + b);
        float u = g.UVs[size_t(i)].x;
        EXPECT_NEAR(glm::distance(a, b), 0.12f * (1 - u), 1e-4f);
        // Across the line of the trail, square to the view.
        if (glm::distance(a, b) > 1e-4f) {
            // The width tapers to zero at u = 1, where normalizing would divide by zero.
            Vec3 across = glm::normalize(b - a);
            EXPECT_NEAR(glm::dot(across, Vec3(1, 0, 0)), 0.0f, 1e-4f);
            EXPECT_NEAR(glm::dot(across, glm::normalize(cam - mid)), 0.0f, 1e-4f);
        }
        Color c = g.Colors[size_t(i)];
        EXPECT_NEAR(c.a, 0.75f * (1 - u), 1e-4f);
        EXPECT_NEAR(c.r, 1 - u, 1e-4f);
        EXPECT_NEAR(c.b, u, 1e-4f);
    }
    // Front faces toward the camera.
    for (int t = 0; t < g.TriangleCount(); ++t) {
        Vec3 a = g.Positions[g.Indices[size_t(3 * t)]],
             b = g.Positions[g.Indices[size_t(3 * t + 1)]],
             c = g.Positions[g.Indices[size_t(3 * t + 2)]];
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), cam - a), 0.0f);
    }
    EXPECT_EQ(g.UVs[0].x, 0.0f);
    EXPECT_EQ(g.Positions[0] + g.Positions[1], 2.0f * obj->Position());
}

TEST_F(TrailRendererTest, NotEmittingFromTheStartRecordsNothing) {
    trail->Emitting = false;
    Move(60, 0.05f);
    EXPECT_TRUE(trail->Points().empty());
    trail->Emitting = true;
    Move(1, 0.05f);
    // The first point has no predecessor to keep its distance from, so one move is enough.
    EXPECT_EQ(trail->Points().size(), 1u);
    SpriteGeometry g;
    trail->BuildRibbon({0, 0, -10}, g);
    EXPECT_EQ(g.VertexCount(), 0);  // a single point and the head in the same place
}

}  // namespace
}  // namespace tw
