// The body as built, its drives and their write-skipping, the whole-body spin, the rebound
// table, standing and the jump table, and determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/physics/HingeJoint.h"
#include "engine/platform/Time.h"
#include "game/core/GameInput.h"
#include "tests/game/athlete/AthleteScenario.h"

namespace tw {
namespace {

class AthleteBodyTest : public AthleteScenario {
protected:
    PlayerController* StandOnPlatform() {
        NewLevel(Vec3(0.5f, 1, 0));
        Block(-5, 5, 1);
        return Start();
    }
};

TEST_F(AthleteBodyTest, BuildsElevenBodiesAndTenDrivesInOrder) {
    PlayerController* p = StandOnPlatform();
    const char* bodies[] = {"Pelvis", "Torso",     "Head",      "UpperArm0", "LowerArm0", "Thigh0",
                            "Shin0",  "UpperArm1", "LowerArm1", "Thigh1",    "Shin1"};
    ASSERT_EQ(p->Parts().size(), 11u);
    for (size_t i = 0; i < 11; ++i) EXPECT_EQ(p->Parts()[i]->GetObject()->name, bodies[i]);
    EXPECT_FLOAT_EQ(p->TotalMass(), 51);

    struct Row {
        const char* child;
        float freq, inertia;
    } drives[] = {
        {"Torso", 16, 1.0f},         // the waist's fixed inertia
        {"Head", 16, 0.1549f},       // (0.28² + 0.28²)·4/12 + 4·0.16²
        {"UpperArm0", 18, 0.0622f},  // (0.11² + 0.3²)·2/12 + 2·0.15²
        {"LowerArm0", 18, 0.0462f},  // (0.09² + 0.3²)·1.5/12 + 1.5·0.15²
        {"Thigh0", 20, 0.4f},        // (0.16² + 0.44²)·6/12 + 6·0.22²
        {"Shin0", 20, 0.2629f},      // (0.12² + 0.44²)·4/12 + 4·0.22²
        {"UpperArm1", 18, 0.0622f}, {"LowerArm1", 18, 0.0462f},
        {"Thigh1", 20, 0.4f},       {"Shin1", 20, 0.2629f},
    };
    ASSERT_EQ(p->Drives().size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        const auto& d = *p->Drives()[i];
        SCOPED_TRACE(drives[i].child);
        EXPECT_EQ(d.Child->GetObject()->name, drives[i].child);
        EXPECT_FLOAT_EQ(d.Freq, drives[i].freq);
        EXPECT_NEAR(d.Inertia, drives[i].inertia, 0.0005f);
    }
    // Freshly built: standing pose targets, no joint written yet.
    EXPECT_FLOAT_EQ(p->Drives()[2]->Target, 8);
    EXPECT_FLOAT_EQ(p->Drives()[0]->LastK, -1);
}

TEST_F(AthleteBodyTest, PoseSplitsTheHipsAndDrivesAreWrittenOnlyWhenTheyChange) {
    PlayerController* p = StandOnPlatform();
    auto& d = p->Drives();
    p->SetPose(PlayerController::PStar);
    EXPECT_FLOAT_EQ(d[4]->Target, 38);   // near hip forward
    EXPECT_FLOAT_EQ(d[8]->Target, -38);  // far hip back

    p->ApplyDrives(0);
    for (const auto& dr : d) {
        JointSpring s = dr->Joint->Spring();
        EXPECT_FLOAT_EQ(s.TargetPosition, dr->Target);
        EXPECT_NEAR(s.Spring, dr->Inertia * dr->Freq * dr->Freq, 1e-3f);
        EXPECT_NEAR(s.Damper, 2 * dr->Inertia * dr->Freq, 1e-4f);
        // Marks what the next pass would have to overwrite.
        dr->Joint->SetSpring({-1, -1, -1});
    }
    p->ApplyDrives(0);  // same pose, same strength: nothing written
    for (const auto& dr : d) EXPECT_FLOAT_EQ(dr->Joint->Spring().Spring, -1);

    p->SetPose(PlayerController::PTuck);
    p->ApplyDrives(0);  // only the changed targets are written
    int written = 0;
    for (const auto& dr : d) written += dr->Joint->Spring().Spring > 0;
    EXPECT_EQ(written, 10);  // every target of the tuck differs from the star's

    for (const auto& dr : d) dr->Joint->SetSpring({-1, -1, -1});
    p->Crash("ОЙ!");  // limp: a quarter of the frequency
    p->ApplyDrives(0);
    for (const auto& dr : d)
        EXPECT_NEAR(dr->Joint->Spring().Spring, dr->Inertia * dr->Freq * dr->Freq / 16, 1e-3f);
}

TEST_F(AthleteBodyTest, DebugLineListsEveryJointThenTheTorsoSpin) {
    PlayerController* p = StandOnPlatform();
    // Half a turn of the near upper arm against the torso reads +180, the top of the range.
    p->Parts()[3]->SetRotation(Quat(0, 0, 0, 1));
    const std::string line = p->DebugJoints();
    EXPECT_EQ(line.rfind("Torso=0/0 h", 0), 0u) << line;
    EXPECT_NE(line.find(" UpperArm0=180/8 h"), std::string::npos) << line;
    EXPECT_NE(line.find(" Shin1=0/0 h"), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 11), " torsoW=0.0") << line;
}

TEST_F(AthleteBodyTest, BodySpinTurnsTheWholeBodyWithoutMovingItsCentre) {
    NewLevel(Vec3(0, 5, 0));
    PlayerController* p = Start(true);
    Step(5);
    Vec3 v0 = p->ComputeComVel();
    float w0 = p->BodyOmega();
    p->AddBodySpin(3);
    Vec3 v1 = p->ComputeComVel();
    EXPECT_NEAR(v1.x, v0.x, 1e-4f);
    EXPECT_NEAR(v1.y, v0.y, 1e-4f);
    EXPECT_NEAR(p->BodyOmega(), w0 + 3, 1e-4f);
}

TEST_F(AthleteBodyTest, ReboundTable) {
    Trampoline t;  // the defaults: restitution 0.9, boost 2.5, bounds 9..16
    struct Row {
        float vy;
        bool clean, straight, other;
        float expected;
    } rows[] = {
        {-10, true, false, false, 10.5f}, {-10, true, true, false, 12.25f},
        {-10, true, false, true, 9},      {-10, false, true, false, 9},
        {-5, true, false, false, 9},      {-18, true, true, false, 16},
        {-10, true, true, true, 12.25f},  {3, true, false, false, 9},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.vy << " clean " << r.clean << " S " << r.straight);
        EXPECT_NEAR(PlayerController::ReboundSpeed(t, r.vy, r.clean, r.straight, r.other, 1),
                    r.expected, 1e-4f);
    }
    // At a third of the gravity every bound shrinks with its square root.
    float g = std::sqrt(0.35f);
    EXPECT_NEAR(PlayerController::ReboundSpeed(t, -1, true, false, false, g), 9 * g, 1e-4f);
    EXPECT_NEAR(PlayerController::ReboundSpeed(t, -30, true, true, false, g), 16 * g, 1e-4f);
}

TEST_F(AthleteBodyTest, StandingSpawnStaysStandingAndUprightWithoutJitter) {
    PlayerController* p = StandOnPlatform();
    float lowest = 1;
    for (int i = 0; i < 300; ++i) {
        Step();
        ASSERT_EQ(p->State(), PlayerState::Standing) << "frame " << i;
        lowest = std::min(lowest, p->Upright());
    }
    EXPECT_GT(lowest, 0.75f);  // the crouch and rise bend the torso forward for a moment
    EXPECT_GT(p->Upright(), 0.99f);
    EXPECT_NEAR(p->FeetPos().y, 1.0f, 0.05f);
    // Held still: every joint on its target, no body still moving.
    for (const auto& d : p->Drives())
        EXPECT_NEAR(d->Joint->Angle(), d->Target, 4) << d->Child->GetObject()->name;
    for (RigidBody* rb : p->Parts()) {
        EXPECT_LT(glm::length(rb->Velocity()), 0.02f) << rb->GetObject()->name;
        EXPECT_LT(std::fabs(rb->AngularVelocity().z), 0.05f) << rb->GetObject()->name;
    }
}

TEST_F(AthleteBodyTest, JumpTable) {
    struct Row {
        Ctl c;
        float vx, vy;
    } rows[] = {{Ctl::Tuck, 3.6f, 7.2f},
                {Ctl::Arch, -2.2f, 7.6f},
                {Ctl::Straight, 0.4f, 8.8f},
                {Ctl::Twist, 0.3f, 8.0f}};
    PlayerController* p = StandOnPlatform();
    Settle();
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.c));
        // Back on the platform's middle, standing still.
        CurrentLevel()->Checkpoint = Vec3(0.5f, 1, 0);
        p = Start();
        Settle();
        ASSERT_EQ(p->State(), PlayerState::Standing);
        Press(r.c);
        Step();
        EXPECT_EQ(p->State(), PlayerState::Airborne);
        EXPECT_NEAR(p->ComVelocity().x, r.vx, 1e-4f);
        EXPECT_NEAR(p->ComVelocity().y, r.vy, 1e-4f);
        // And it comes down on its feet again.
        ASSERT_TRUE(UntilFlightEnds(3, false));
        EXPECT_EQ(p->State(), PlayerState::Standing);
    }
    // Two presses in one step: the table's order decides (forward).
    CurrentLevel()->Checkpoint = Vec3(0.5f, 1, 0);
    p = Start();
    Settle();
    Press(Ctl::Arch);
    Press(Ctl::Tuck);
    Step();
    EXPECT_NEAR(p->ComVelocity().x, 3.6f, 1e-4f);
}

TEST_F(AthleteBodyTest, WalkingOffAnEdgeGivesAGraceTimeBeforeFalling) {
    PlayerController* p = StandOnPlatform();
    Settle();
    // Move the ground away from under the feet.
    CurrentLevel()->GetObject()->Children()[0]->SetPosition(Vec3(0, -20, 0.5f));
    int standingFrames = 0;
    while (p->State() == PlayerState::Standing && standingFrames < 60) {
        Step();
        ++standingFrames;
    }
    EXPECT_EQ(p->State(), PlayerState::Airborne);
    EXPECT_NEAR(standingFrames * FrameDt, 0.3f + 2.5f * FrameDt, 2.5f * FrameDt);
}

TEST_F(AthleteBodyTest, PressesWhileLockedAreNeverActedOn) {
    PlayerController* p = StandOnPlatform();
    Settle();
    p->Locked = true;
    Press(Ctl::Tuck);
    Step(3);
    EXPECT_EQ(p->State(), PlayerState::Standing);
    p->Locked = false;
    Step(3);
    EXPECT_EQ(p->State(), PlayerState::Standing);
    Press(Ctl::Straight);
    Step();
    EXPECT_EQ(p->State(), PlayerState::Airborne);
}

// The same script played twice from a fresh start gives the same bodies, bit for bit.
TEST(AthleteDeterminism, SameScriptSameBodies) {
    struct Session : AthleteScenario {
        void TestBody() override {}
        std::vector<float> Play() {
            Track(0);
            Start();
            AthleteScenario::Play(
                "1 press tuck\n2.0 hold tuck\n2.4 release tuck\n2.6 hold straight\n"
                "3.2 release straight\n3.3 hold arch\n3.8 release arch\n");
            Run(5);
            std::vector<float> out;
            for (RigidBody* rb : Player()->Parts()) {
                Vec3 p = rb->Position(), v = rb->Velocity();
                Quat q = rb->Rotation();
                out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z});
            }
            return out;
        }
    };
    std::vector<float> a, b;
    {
        Session r;
        a = r.Play();
    }
    {
        Session r;
        b = r.Play();
    }
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace tw
