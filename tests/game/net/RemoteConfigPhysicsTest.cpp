// The athlete under the most extreme document the remote configuration lets through: whatever
// the server sends, a run stays a run (no NaN, no flight out of the world).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/physics/RigidBody.h"
#include "game/net/RemoteConfig.h"
#include "tests/support/ScenarioFixture.h"

namespace tw {
namespace {

class HostileDocument : public ScenarioFixture {
protected:
    void SetUp() override { RemoteConfig::LogStream = &log; }
    void TearDown() override {
        RemoteConfig::Apply("{}", false);
        RemoteConfig::LogStream = &std::cerr;
    }
    std::ostringstream log;
};

TEST_F(HostileDocument, HugeNumbersLeaveTheAthleteFiniteAndOnTheTrack) {
    const char* docs[] = {
        R"({"gravity": 3e38})",
        R"({"gravity": 1e30, "maps": [{"index": 0, "gravityScale": 1e30}]})",
        R"({"spinMul": 1e30, "bounceMul": 1e30, "driftMul": 1e30})",
        R"({"gravity": 1e-30, "bounceMul": 1e30, "maps": [{"index": 0, "gravityScale": 1e-30}]})",
    };
    for (const char* doc : docs) {
        SCOPED_TRACE(doc);
        ASSERT_TRUE(RemoteConfig::Apply(doc, true));
        Track(0);
        PlayerController* p = Start();
        ASSERT_NE(p, nullptr);
        // Jump, tuck and bounce over the first trampolines for eight seconds.
        Play(
            "0.2 hold straight\n0.5 release straight\n0.6 hold tuck\n1.4 release tuck\n"
            "2.0 hold straight\n3.0 release straight\n3.2 hold tuck\n4.5 release tuck\n");
        float top = -1e9f;
        for (int frame = 0; frame < 8 * 60; ++frame) {
            Step();
            for (RigidBody* b : Player()->Parts()) {
                Vec3 at = b->Position();
                ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z))
                    << "frame " << frame;
                top = std::max(top, at.y);
            }
        }
        EXPECT_LT(top, 300.0f) << "thrown out of the world";
    }
}

}  // namespace
}  // namespace tw
