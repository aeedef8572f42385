// The winter track's snowfall as the player's camera sees it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "game/world/Level.h"
#include "tests/support/ScenarioFixture.h"

namespace tw {
namespace {

class SnowfallTest : public ScenarioFixture {};

// From the camera that follows the athlete at the start, a few seconds in and later: hundreds
// of flakes in the picture, spread over its upper and lower half, and falling. Falling from
// rest under gravity they sat in a band at the top of the view and then dropped far below
// the ground for most of their life: about 57 of 1500 were on screen, all in the upper half.
TEST_F(SnowfallTest, SnowIsSeenFallingAcrossTheView) {
    Track(4);
    Start();
    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    // The snowfall is the track's densest ambient emitter (the other one floats motes).
    std::vector<ParticleSystem*> all;
    CurrentLevel()->GetObject()->GetAllInChildren<ParticleSystem>(all);
    ParticleSystem* snow = nullptr;
    for (ParticleSystem* ps : all)
        if (ps->GetObject()->name == "Ambient" &&
            (!snow || ps->Emission.RateOverTime > snow->Emission.RateOverTime))
            snow = ps;
    ASSERT_NE(snow, nullptr);

    for (float wait : {3.0f, 6.0f}) {
        Run(wait);
        SCOPED_TRACE(wait);
        int upper = 0, lower = 0;
        float fall = 0;
        for (const Particle& p : snow->Particles()) {
            Vec3 v = cam->WorldToViewportPoint(snow->WorldPosition(p));
            if (v.z < cam->NearClipPlane || v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1) continue;
            (v.y > 0.5f ? upper : lower)++;
            fall += p.Velocity.y;
        }
        const int seen = upper + lower;
        EXPECT_GT(seen, 200);
        EXPECT_GT(upper, seen / 3);
        EXPECT_GT(lower, seen / 3);
        EXPECT_LT(fall / float(std::max(seen, 1)), -1.0f) << "m/s, on average";
    }
}

}  // namespace
}  // namespace tw
