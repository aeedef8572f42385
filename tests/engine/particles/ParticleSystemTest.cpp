// Emitters over simulated time: what is emitted, where it goes, how it looks as it ages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Loop.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"

namespace tw {
namespace {

// Most tests step their systems by hand with Simulate, so the time that passes is exact and no
// frame loop is involved. Those that need the loop's clock, physics or camera make a Loop of their
// own and use its scene.
class ParticleSystemTest : public ::testing::Test {
protected:
    // The clock is global and one test ends with TimeScale at 0, so each test starts by resetting
    // it.
    void SetUp() override { Time::Reset(); }

    // A one-shot burst of count particles at time 0, otherwise quiet.
    ParticleSystem* Burst(int count, float life = 1.0f, Object* parent = nullptr) {
        // The caller still has to call Play: the helper only sets the system up, so a test can
        // change it first.
        Object* o = scene.Create("Burst", parent);
        auto* ps = o->Add<ParticleSystem>();
        ps->Main.Duration = 0.1f;
        ps->Main.Looping = false;
        // Lifetimes are drawn between 0.6 of life and life; with life 2.2 that is 1.32 to 2.2 s.
        ps->Main.StartLifetime = {0.6f * life, life};
        ps->Main.StartSpeed = {1.0f, 3.0f};
        // The cap equals the burst, so the whole burst fits with no room to spare.
        ps->Main.MaxParticles = count;
        ps->Emission.RateOverTime = 0;
        ps->Emission.Bursts = {{0.0f, count}};
        ps->Shape.Type = ShapeType::Sphere;
        ps->Shape.Radius = 0.2f;
        return ps;
    }
    // Still particles: no speed, no gravity, fixed life.
    ParticleSystem* Still(Object* o, float life = 10.0f) {
        // Leaves the system unstarted. Tests either call Play, for rates and bursts, or Emit,
        // which needs no Play. With the default life of 10 s nothing dies during the short runs,
        // so counts show births alone and a particle keeps its index.
        auto* ps = o->Add<ParticleSystem>();
        ps->Main.StartLifetime = life;
        ps->Main.StartSpeed = 0.0f;
        ps->Emission.RateOverTime = 0;
        return ps;
    }
    static void Run(ParticleSystem* ps, float seconds, float dt = 1.0f / 60.0f) {
        // The tolerance keeps rounding in the summed time from adding a step: 0.5 s at 1/60 is 30
        // steps. A span that is no multiple of dt is rounded up to whole steps.
        for (float t = 0; t < seconds - 1e-4f; t += dt) ps->Simulate(dt);
    }

    Scene scene;
};

TEST_F(ParticleSystemTest, BurstEmitsExactlyCountAndAllDieWithinTheLifetime) {
    ParticleSystem* ps = Burst(25, 2.2f);
    ps->Play();
    EXPECT_EQ(ps->Capacity(), 25u);
    // A burst due at time 0 is emitted by the first step, not by Play.
    ps->Simulate(1.0f / 60.0f);
    EXPECT_EQ(ps->ParticleCount(), 25);
    // The shortest life is 0.6 of the longest: nobody dies before it, everybody by the end.
    Run(ps, 0.6f * 2.2f - 0.05f);
    EXPECT_EQ(ps->ParticleCount(), 25);
    for (const Particle& p : ps->Particles()) {
        EXPECT_GE(p.Lifetime, 0.6f * 2.2f);
        EXPECT_LE(p.Lifetime, 2.2f);
    }
    EXPECT_TRUE(ps->IsAlive());
    // With the steps before it this makes 134 steps, 2.233 s, just past the longest possible life
    // of 2.2 s.
    Run(ps, 2.2f * 0.4f + 0.05f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    // Alive means particles left or more to come; a system that does not loop has neither once its
    // burst has died.
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_FALSE(ps->IsPlaying());
    // Never a second burst: the cycle is over.
    Run(ps, 1.0f);
    EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, BurstsFireAtTheirTimeOncePerCycleAndRespectTheCap) {
    ParticleSystem* ps = Still(scene.Create("E"));
    ps->Main.Duration = 1.0f;
    ps->Main.Looping = true;
    ps->Main.MaxParticles = 40;
    ps->Emission.Bursts = {{0.5f, 15}};
    ps->Play();
    // 27 steps reach 0.45 s, short of the burst at 0.5 s; the six steps after that reach 0.55 s
    // and pass it.
    Run(ps, 0.45f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    Run(ps, 0.1f);
    EXPECT_EQ(ps->ParticleCount(), 15);
    // Now at 1.55 s, past the second cycle's burst at 1.5 s. The first 15 particles are still
    // alive.
    Run(ps, 1.0f);
    EXPECT_EQ(ps->ParticleCount(), 30);
    Run(ps, 1.0f);  // the third burst only fits in part
    // Of the 15 due at 2.5 s only 10 find room: 30 + 15 would be 45, over the cap of 40.
    EXPECT_EQ(ps->ParticleCount(), 40);
    // One long step across a cycle boundary still fires each burst once.
    ps->Clear();
    // Clear removes the particles but not the time: this step goes from 2.55 to 3.55 s and covers
    // just the burst due at 3.5 s.
    ps->Simulate(1.0f);
    EXPECT_EQ(ps->ParticleCount(), 15);
}

TEST_F(ParticleSystemTest, RateEmitsSteadilyOnlyWhileEnabledAndPlaying) {
    ParticleSystem* ps = Still(scene.Create("E"));
    ps->Emission.RateOverTime = 30;
    ps->Play();
    Run(ps, 2.0f);
    // 30 a second for 2 s. The margin of one is for the fraction of a particle still owed when the
    // run ends.
    EXPECT_NEAR(ps->ParticleCount(), 60, 1);
    ps->Emission.Enabled = false;
    Run(ps, 1.0f);
    EXPECT_NEAR(ps->ParticleCount(), 60, 1);
    // No backlog is made up when emission comes back.
    ps->Emission.Enabled = true;
    Run(ps, 0.5f);
    // 60 plus 30 x 0.5. Had the disabled second been made up for, there would be some 30 more.
    EXPECT_NEAR(ps->ParticleCount(), 75, 1);
    // Stop ends the births but leaves the living particles to age, so the system is still alive
    // until Clear.
    ps->Stop();
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_TRUE(ps->IsAlive());
    Run(ps, 1.0f);
    EXPECT_NEAR(ps->ParticleCount(), 75, 1);
    ps->Clear();
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

// The cheaper drawing qualities emit a share of every count: rates, bursts and Emit alike,
// with at least one particle left of any burst.
TEST_F(ParticleSystemTest, EmissionScaleScalesRatesBurstsAndEmit) {
    // The expected counts are rounded, then raised to at least one for bursts and Emit: a burst of
    // 15 at 0.5 is 7.5, so 8; a burst of 1 at 0.2 is 0.2, so 1. The rate has no such minimum and
    // gives nothing at scale 0.
    struct Case {
        float scale;
        int rateIn2s, burst15, burst1, emit10;
    } cases[] = {
        {1.0f, 60, 15, 1, 10},
        {0.5f, 30, 8, 1, 5},
        {0.2f, 12, 3, 1, 2},
        {0.0f, 0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        // The scale is static and applies to every system, so it is set before this case's systems
        // emit.
        ParticleSystem::EmissionScale = c.scale;
        ParticleSystem* rate = Still(scene.Create("Rate"));
        rate->Emission.RateOverTime = 30;
        // Well above the 60 expected, so the cap cannot hide a wrong rate.
        rate->Main.MaxParticles = 1000;
        rate->Play();
        Run(rate, 2.0f);
        EXPECT_NEAR(rate->ParticleCount(), c.rateIn2s, 1);
        for (auto [count, want] : {std::pair{15, c.burst15}, std::pair{1, c.burst1}}) {
            ParticleSystem* b = Burst(count);
            b->Play();
            b->Simulate(1.0f / 60.0f);
            EXPECT_EQ(b->ParticleCount(), want) << "a burst of " << count;
        }
        ParticleSystem* e = Still(scene.Create("Emit"));
        e->Main.MaxParticles = 100;
        e->Emit(10);
        EXPECT_EQ(e->ParticleCount(), c.emit10);
    }
    // Put back for the tests that follow. The loop above uses EXPECT and not ASSERT, so a failed
    // check still gets here.
    ParticleSystem::EmissionScale = 1.0f;
}

TEST_F(ParticleSystemTest, ColourOverLifetimeFollowsTheAlphaKeys) {
    // With a life of 1 s, age in seconds equals the share of life that the keys are placed on.
    ParticleSystem* ps = Still(scene.Create("E"), 1.0f);
    ps->Main.StartColor = Color(0.5f, 1.0f, 0.2f, 0.7f);
    ps->ColorOverLifetime.Enabled = true;
    ps->ColorOverLifetime.Color.SetKeys({{Color::White(), 0}},
                                        {{1.0f, 0.0f}, {0.8f, 0.5f}, {0.0f, 1.0f}});
    ps->Emit(1);
    struct Case {
        float age, alpha;
    };
    float aged = 0;
    // Between keys the alpha is linear: at 0.25 it is halfway from 1.0 to 0.8, so 0.9; at 0.75
    // halfway from 0.8 to 0, so 0.4. Age 1 is left out because the particle would be dead.
    for (Case c : {Case{0.0f, 1.0f}, Case{0.25f, 0.9f}, Case{0.5f, 0.8f}, Case{0.75f, 0.4f}}) {
        // Steps by the difference, since Simulate takes elapsed time. The first step is zero and
        // changes nothing.
        ps->Simulate(c.age - aged);
        aged = c.age;
        ASSERT_EQ(ps->ParticleCount(), 1);
        Color col = ps->CurrentColor(ps->Particles()[0]);
        // The curve multiplies the start colour's alpha: at age 0.25 that is 0.7 x 0.9 = 0.63. The
        // white colour key leaves red and green as they were.
        EXPECT_NEAR(col.a, 0.7f * c.alpha, 1e-4f) << "age " << c.age;
        EXPECT_NEAR(col.r, 0.5f, 1e-6f);
        EXPECT_NEAR(col.g, 1.0f, 1e-6f);
    }
}

TEST_F(ParticleSystemTest, SizeOverLifetimeScalesTheStartSize) {
    ParticleSystem* ps = Still(scene.Create("E"), 2.0f);
    ps->Main.StartSize = 0.5f;
    ps->SizeOverLifetime.Enabled = true;
    // Falls from 1 at birth to 0.2 at death. In a life of 2 s, 1 s is halfway, 0.6; 1.9 s is 0.95
    // of the life, 1 - 0.8 x 0.95 = 0.24.
    ps->SizeOverLifetime.Size = ParticleCurve::Linear(0, 1, 1, 0.2f);
    ps->Emit(1);
    EXPECT_FLOAT_EQ(ps->CurrentSize(ps->Particles()[0]), 0.5f);
    ps->Simulate(1.0f);
    EXPECT_NEAR(ps->CurrentSize(ps->Particles()[0]), 0.5f * 0.6f, 1e-5f);
    ps->Simulate(0.9f);
    EXPECT_NEAR(ps->CurrentSize(ps->Particles()[0]), 0.5f * 0.24f, 1e-5f);
    // Size is worked out when asked for, so switching the curve off brings back the start size
    // without another step.
    ps->SizeOverLifetime.Enabled = false;
    EXPECT_FLOAT_EQ(ps->CurrentSize(ps->Particles()[0]), 0.5f);
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesStayWhenTheParentMovesLocalOnesFollow) {
    Object* parent = scene.Create("Athlete");
    parent->SetPosition({1, 2, 0});
    ParticleSystem* world = Still(scene.Create("W", parent));
    world->Main.Space = SimulationSpace::World;
    ParticleSystem* local = Still(scene.Create("L", parent));
    local->Main.Space = SimulationSpace::Local;
    for (auto* ps : {world, local}) {
        ps->Shape.Radius = 0.5f;
        ps->Shape.Type = ShapeType::Sphere;
        ps->Emit(10);
    }
    // Returns copies in world space, so the places before and after the move can be compared
    // whatever space a system keeps its particles in.
    auto positions = [](ParticleSystem* ps) {
        std::vector<Vec3> out;
        for (const Particle& p : ps->Particles()) out.push_back(ps->WorldPosition(p));
        return out;
    };
    std::vector<Vec3> w0 = positions(world), l0 = positions(local);
    for (Vec3 p : w0) EXPECT_LE(glm::distance(p, Vec3(1, 2, 0)), 0.5f + 1e-5f);

    // Moves and turns the parent at once: a local system that followed only the movement would
    // fail below.
    parent->SetPositionAndRotation({6, 2, 0}, Euler(0, 0, 90));
    world->Simulate(0.1f);
    local->Simulate(0.1f);
    std::vector<Vec3> w1 = positions(world), l1 = positions(local);
    Quat turn = Euler(0, 0, 90);
    // Pairs particles by index, which holds because none is born or dies in the 0.1 s step.
    for (size_t i = 0; i < w0.size(); ++i) {
        EXPECT_NEAR(glm::distance(w0[i], w1[i]), 0.0f, 1e-5f);
        // The offset from the parent's old place, turned with the parent and added to its new
        // place. The parent had no rotation before, so there is none to undo first.
        Vec3 expected = Vec3(6, 2, 0) + turn * (l0[i] - Vec3(1, 2, 0));
        EXPECT_NEAR(glm::distance(l1[i], expected), 0.0f, 1e-5f);
    }
}

TEST_F(ParticleSystemTest, GravityModifierScalesTheWorldGravity) {
    Vec3 g = ParticleSystem::WorldGravity();
    // The signs checked below assume that gravity points down.
    ASSERT_LT(g.y, 0.0f);
    for (float mod : {1.0f, 0.4f, 0.0f, -0.05f}) {
        ParticleSystem* ps = Still(scene.Create("E"));
        ps->Main.Space = SimulationSpace::World;
        ps->Main.GravityModifier = mod;
        // Emitted at zero speed, so the velocity after 1 s is due to gravity alone.
        ps->Emit(1);
        Vec3 start = ps->Particles()[0].Position;
        Run(ps, 1.0f, 0.01f);
        const Particle& p = ps->Particles()[0];
        EXPECT_NEAR(p.Velocity.y, g.y * mod, 1e-3f) << mod;
        // Falls for a positive modifier, rises for a negative one.
        float dy = p.Position.y - start.y;
        if (mod > 0) {
            EXPECT_LT(dy, 0.0f);
        } else if (mod < 0) {
            EXPECT_GT(dy, 0.0f);
        } else {
            EXPECT_EQ(dy, 0.0f);
        }
        // Euler steps of 0.01 s miss the exact 0.5 g t² by about 0.005 g over one second; 0.02 g
        // leaves room for that. The small constant keeps the margin above zero when the modifier
        // is 0.
        EXPECT_NEAR(dy, 0.5f * g.y * mod, std::abs(0.02f * g.y * mod) + 1e-6f);
    }
}

TEST_F(ParticleSystemTest, GravityFollowsThePhysicsWorld) {
    Loop loop;
    loop.Physics().SetGravity({0, -4, 0});
    // Gravity comes from the loop's physics world, not from a constant.
    EXPECT_EQ(ParticleSystem::WorldGravity(), Vec3(0, -4, 0));
    auto* ps = loop.GetScene().Create("E")->Add<ParticleSystem>();
    ps->Main.StartSpeed = 0.0f;
    ps->Main.GravityModifier = 0.5f;
    ps->Emission.RateOverTime = 0;
    ps->Emit(1);
    ps->Simulate(1.0f);
    // Half of -4 for one second.
    EXPECT_NEAR(ps->Particles()[0].Velocity.y, -2.0f, 1e-5f);
    loop.Physics().SetGravity({0, 3, 0});  // a track with its gravity turned around
    ps->Simulate(1.0f);
    // The particle already in flight takes up the new gravity: -2 + 0.5 x 3 = -0.5.
    EXPECT_NEAR(ps->Particles()[0].Velocity.y, -0.5f, 1e-5f);
}

TEST_F(ParticleSystemTest, LocalSpaceGravityStillPullsDownInTheWorld) {
    Object* o = scene.Create("E");
    o->SetEuler({0, 0, 180});  // upside down
    ParticleSystem* ps = Still(o);
    ps->Main.GravityModifier = 1;
    ps->Emit(1);
    // Gravity has to be turned into the emitter's axes first. Added to a local velocity as it
    // stands, it would make the particle rise in the world.
    Run(ps, 0.5f, 0.01f);
    EXPECT_LT(ps->WorldPosition(ps->Particles()[0]).y, -0.5f);
}

TEST_F(ParticleSystemTest, PrewarmedLoopIsFullAtStartAndRespectsItsCap) {
    // Play comes last because prewarming uses the settings in force when the system starts. The
    // count is checked straight after, with no step in between.
    auto ambient = [&](float rate, int cap) {
        Object* o = scene.Create("Ambient");
        o->SetPosition({10, 3, 5});
        auto* ps = o->Add<ParticleSystem>();
        ps->Main.Duration = 5;
        ps->Main.Looping = true;
        ps->Main.Prewarm = true;
        ps->Main.StartLifetime = 8.0f;  // longer than a cycle
        ps->Main.StartSpeed = 0.3f;
        ps->Main.Space = SimulationSpace::World;
        ps->Main.MaxParticles = cap;
        ps->Main.GravityModifier = 0.02f;
        ps->Emission.RateOverTime = rate;
        ps->Shape.Type = ShapeType::Box;
        ps->Shape.BoxSize = {40, 12, 10};
        ps->Noise.Enabled = true;
        ps->Noise.Strength = 0.4f;
        ps->Noise.Frequency = 0.3f;
        ps->Play();
        return ps;
    };
    ParticleSystem* full = ambient(50, 1500);
    // Steady state: rate x life, with old and young particles alike.
    EXPECT_NEAR(full->ParticleCount(), 400, 4);
    float youngest = 1e9f, oldest = 0;
    for (const Particle& p : full->Particles()) {
        youngest = std::min(youngest, p.Age);
        oldest = std::max(oldest, p.Age);
    }
    // A birth every 0.02 s means some particle is very young, and a life of 8 s means some are
    // near its end. A start that emitted everything at once would fail one of the two checks.
    EXPECT_LT(youngest, 0.1f);
    EXPECT_GT(oldest, 7.5f);
    Run(full, 3.0f);
    // Births and deaths balance, so the count holds after 3 s more.
    EXPECT_NEAR(full->ParticleCount(), 400, 4);

    // The rate and life ask for 4000 particles, far over the cap of 1500.
    ParticleSystem* capped = ambient(500, 1500);
    // At the cap births only replace deaths (one short when the rate rounds down).
    EXPECT_GE(capped->ParticleCount(), 1450);
    EXPECT_EQ(capped->Capacity(), 1500u);
    // Checked after each step, as going over the cap for a single step would not show at the end.
    for (int i = 0; i < 60; ++i) {
        capped->Simulate(1.0f / 30.0f);
        ASSERT_LE(capped->ParticleCount(), 1500);
    }
}

TEST_F(ParticleSystemTest, ConeDirectionFollowsTheEmitterRotation) {
    // Includes a direction straight up, where a look rotation has no usual up vector to lean on,
    // and one along negative z.
    for (Vec3 dir : {Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(-0.6f, 0.8f, 0), Vec3(0, 0, -1)}) {
        Object* o = scene.Create("Cone");
        o->SetPositionAndRotation({2, 1, 0}, LookRotation(dir));
        ParticleSystem* ps = Still(o);
        ps->Main.StartSpeed = 4.0f;
        ps->Main.Space = SimulationSpace::World;
        ps->Main.MaxParticles = 400;
        ps->Shape.Type = ShapeType::Cone;
        ps->Shape.HalfAngle = 35;
        ps->Shape.Radius = 0.25f;
        ps->Emit(400);
        float widest = 0;
        Vec3 mean(0.0f);
        for (const Particle& p : ps->Particles()) {
            // Rounding can take the dot product just past 1, for which acos gives NaN; the clamp
            // prevents that.
            float angle = std::acos(Clamp(glm::dot(glm::normalize(p.Velocity), dir), -1.0f, 1.0f));
            widest = std::max(widest, angle * Rad2Deg);
            mean += glm::normalize(p.Velocity);
            // The base disc lies across the axis.
            Vec3 off = p.Position - Vec3(2, 1, 0);
            EXPECT_LE(glm::length(off), 0.25f + 1e-5f);
            EXPECT_NEAR(glm::dot(off, dir), 0.0f, 1e-5f);
        }
        EXPECT_LE(widest, 35.0f + 1e-3f);
        // With 400 particles some must come near the 35 degree edge, so a cone that is too narrow
        // fails too.
        EXPECT_GT(widest, 30.0f);
        // The average direction lies within about 18 degrees of the axis, so the particles
        // surround it rather than lean to one side.
        EXPECT_GT(glm::dot(glm::normalize(mean), dir), 0.95f);
    }
}

TEST_F(ParticleSystemTest, BoxAndSphereShapesBoundTheBirthPlaces) {
    Object* o = scene.Create("Box");
    Quat rot = Euler(0, 30, 20);
    o->SetPositionAndRotation({-3, 4, 2}, rot);
    ParticleSystem* box = Still(o);
    box->Main.Space = SimulationSpace::World;
    box->Main.MaxParticles = 500;
    box->Shape.Type = ShapeType::Box;
    box->Shape.BoxSize = {6, 2, 1};
    box->Emit(500);
    // Starts inside out, so the first particle sets both bounds.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const Particle& p : box->Particles()) {
        // Takes off the emitter's place and rotation, leaving the birth place in the box's own
        // axes, where its sides are straight.
        Vec3 l = glm::inverse(rot) * (p.Position - Vec3(-3, 4, 2));
        lo = glm::min(lo, l);
        hi = glm::max(hi, l);
    }
    for (int k = 0; k < 3; ++k) {
        // BoxSize holds full widths: {6, 2, 1} reaches 3, 1 and 0.5 from the centre.
        float half = 0.5f * box->Shape.BoxSize[k];
        EXPECT_GE(lo[k], -half - 1e-4f);
        EXPECT_LE(hi[k], half + 1e-4f);
        EXPECT_LT(lo[k], -0.8f * half);  // the whole box is used
        EXPECT_GT(hi[k], 0.8f * half);
    }

    // Sits at the origin unturned, so a particle's position is also its offset from the centre.
    ParticleSystem* sphere = Still(scene.Create("Sphere"));
    sphere->Main.StartSpeed = 2.0f;
    sphere->Shape.Type = ShapeType::Sphere;
    sphere->Shape.Radius = 0.3f;
    sphere->Emit(200);
    for (const Particle& p : sphere->Particles()) {
        EXPECT_LE(glm::length(p.Position), 0.3f + 1e-5f);
        EXPECT_NEAR(glm::length(p.Velocity), 2.0f, 1e-4f);
        // Too near the centre the direction outwards is lost in rounding, so those particles are
        // passed over.
        if (glm::length(p.Position) > 1e-3f) {
            EXPECT_GT(glm::dot(glm::normalize(p.Position), glm::normalize(p.Velocity)), 0.999f);
        }
    }
}

TEST_F(ParticleSystemTest, SameSeedSameParticles) {
    auto make = [&](uint32_t seed) {
        ParticleSystem* ps = Burst(30);
        // Set before Play, so that every random draw of the run comes from this seed.
        ps->SetSeed(seed);
        ps->Main.StartColor = {Color(1, 0, 0, 1), Color(0, 0, 1, 1)};
        ps->Main.StartSize = {0.1f, 0.3f};
        ps->Main.GravityModifier = 0.5f;
        ps->Noise.Enabled = true;
        ps->Play();
        // Shorter than the least life of 0.6 s, so all 30 particles are there to compare.
        Run(ps, 0.5f);
        return ps;
    };
    ParticleSystem* a = make(7);
    ParticleSystem* b = make(7);
    ParticleSystem* c = make(8);
    // An ASSERT, because the loop indexes b's particles by a's count.
    ASSERT_EQ(a->ParticleCount(), b->ParticleCount());
    bool differs = false;
    for (int i = 0; i < a->ParticleCount(); ++i) {
        const Particle& pa = a->Particles()[size_t(i)];
        const Particle& pb = b->Particles()[size_t(i)];
        // Exact equality is meant: the same seed and the same steps repeat the same arithmetic.
        EXPECT_EQ(pa.Position, pb.Position);
        EXPECT_EQ(pa.Lifetime, pb.Lifetime);
        EXPECT_EQ(pa.StartColor, pb.StartColor);
        if (i < c->ParticleCount() && c->Particles()[size_t(i)].Position != pa.Position)
            differs = true;
    }
    EXPECT_TRUE(differs);
    // Fresh systems draw distinct seeds.
    EXPECT_NE(Burst(1)->Seed(), Burst(1)->Seed());
}

TEST_F(ParticleSystemTest, NoiseWandersSmoothlyWithinItsStrength) {
    ParticleSystem* ps = Still(scene.Create("E"));
    ps->Noise.Enabled = true;
    ps->Noise.Strength = 0.4f;
    ps->Noise.Frequency = 0.3f;
    ps->Emit(50);
    std::vector<Vec3> prev;
    for (const Particle& p : ps->Particles()) prev.push_back(p.Position);
    float moved = 0;
    // 2 s in all, well within the 10 s life, so index i remains the same particle throughout.
    for (int step = 0; step < 120; ++step) {
        ps->Simulate(1.0f / 60.0f);
        for (size_t i = 0; i < prev.size(); ++i) {
            Vec3 now = ps->Particles()[i].Position;
            // Never faster than the strength along any axis.
            float d = glm::distance(now, prev[i]);
            // The strength limits each axis on its own, so the longest move is along the diagonal:
            // 0.4 x 1.732 / 60, about 0.0115 a step.
            EXPECT_LE(d, 0.4f * std::sqrt(3.0f) / 60.0f + 1e-5f);
            moved += d;
            prev[i] = now;
        }
    }
    // The average path over the 2 s. It fails if the noise moves nothing, which the upper limit
    // alone would let through.
    EXPECT_GT(moved / 50.0f, 0.05f);
}

TEST_F(ParticleSystemTest, BillboardsFaceTheCamera) {
    ParticleSystem* ps = Still(scene.Create("E"));
    ps->Main.StartSize = 0.4f;
    ps->Main.StartColor = Color(1, 0.5f, 0.25f, 0.8f);
    ps->Shape.Type = ShapeType::Sphere;
    ps->Emit(3);
    Quat cam = Euler(10, -20, 0);
    SpriteGeometry g;
    ps->BuildBillboards(cam, g);
    // Four corners and two triangles for each of the three particles.
    ASSERT_EQ(g.VertexCount(), 12);
    ASSERT_EQ(g.TriangleCount(), 6);
    Vec3 right = cam * Vec3(1, 0, 0), up = cam * Vec3(0, 1, 0), fwd = cam * Vec3(0, 0, 1);
    for (int i = 0; i < 3; ++i) {
        Vec3 c = ps->WorldPosition(ps->Particles()[size_t(i)]);
        // The four corners of particle i: v[0] is lower left and v[2] upper right as the camera
        // sees them, each half of the 0.4 size from the centre along both camera axes.
        const Vec3* v = &g.Positions[size_t(4 * i)];
        EXPECT_NEAR(glm::distance(v[0], c - 0.2f * right - 0.2f * up), 0, 1e-5f);
        EXPECT_NEAR(glm::distance(v[2], c + 0.2f * right + 0.2f * up), 0, 1e-5f);
        Vec3 n = glm::normalize(glm::cross(v[1] - v[0], v[3] - v[0]));
        // Either sign passes here; which side is the front is checked through the indices below.
        EXPECT_NEAR(std::abs(glm::dot(n, fwd)), 1.0f, 1e-5f);
        EXPECT_EQ(g.UVs[size_t(4 * i)], Vec2(0, 0));
        EXPECT_EQ(g.UVs[size_t(4 * i + 2)], Vec2(1, 1));
        // A start colour is a range, and one made from a single colour has that colour as its Min.
        // The fourth corner is checked, so the colour must reach past the first.
        EXPECT_EQ(g.Colors[size_t(4 * i + 3)], ps->Main.StartColor.Min);
    }
    for (uint32_t idx : g.Indices) EXPECT_LT(idx, 12u);
    // Front faces look back at the camera.
    for (int t = 0; t < g.TriangleCount(); ++t) {
        Vec3 a = g.Positions[g.Indices[size_t(3 * t)]],
             b = g.Positions[g.Indices[size_t(3 * t + 1)]],
             c = g.Positions[g.Indices[size_t(3 * t + 2)]];
        // A front face's normal points against the camera's forward axis; the other winding would
        // be culled wherever back faces are.
        EXPECT_LT(glm::dot(glm::cross(b - a, c - a), fwd), 0.0f);
    }
}

TEST_F(ParticleSystemTest, RunsOnTheScaledClockThroughTheLoop) {
    Loop loop;
    auto* ps = loop.GetScene().Create("E")->Add<ParticleSystem>();
    // Play is not called in this test: the loop has to start the system itself.
    ps->Main.PlayOnAwake = true;
    ps->Main.StartSpeed = 0.0f;
    ps->Emission.RateOverTime = 60;
    for (int i = 0; i < 60; ++i) loop.Frame(1.0f / 60.0f);
    EXPECT_TRUE(ps->IsPlaying());
    // 60 frames of 1/60 s at 60 a second.
    EXPECT_NEAR(ps->ParticleCount(), 60, 1);
    int before = ps->ParticleCount();
    // Frames go on, but no scaled time passes, so there are neither births nor deaths.
    Time::TimeScale = 0;
    for (int i = 0; i < 30; ++i) loop.Frame(1.0f / 60.0f);
    EXPECT_EQ(ps->ParticleCount(), before);
}

TEST_F(ParticleSystemTest, OutOfViewNothingSimulatesAndSeenAgainItCatchesUp) {
    Loop loop;
    Scene& sc = loop.GetScene();
    Object* cam = sc.Create("Camera");
    cam->Add<Camera>()->FieldOfView = 40;  // looks along +z from the origin
    // A prewarmed ambient box far behind the camera, and one in front of it.
    auto ambient = [&](Vec3 at) {
        Object* o = sc.Create("Ambient");
        o->SetPosition(at);
        auto* ps = o->Add<ParticleSystem>();
        ps->Main.Duration = 5;
        ps->Main.Prewarm = true;
        ps->Main.StartLifetime = 4.0f;
        ps->Main.StartSpeed = 0.2f;
        ps->Main.Space = SimulationSpace::World;
        ps->Emission.RateOverTime = 50;
        ps->Shape.Type = ShapeType::Box;
        ps->Shape.BoxSize = {6, 4, 2};
        ps->Noise.Enabled = true;
        ps->Noise.Strength = 0.4f;
        ps->Play();
        return ps;
    };
    ParticleSystem* behind = ambient({0, 0, -30});
    ParticleSystem* ahead = ambient({0, 0, 30});
    // 50 a second x 4 s. Being out of view must not stop the prewarm.
    ASSERT_NEAR(behind->ParticleCount(), 200, 2);  // prewarmed full either way
    EXPECT_FALSE(behind->InView());
    EXPECT_TRUE(ahead->InView());

    // Copies, since the vector behind Particles goes on changing as the loop runs.
    std::vector<Particle> frozen = behind->Particles();
    std::vector<Particle> moving = ahead->Particles();
    for (int i = 0; i < 90; ++i) loop.Frame(1.0f / 60.0f);
    // Unseen: untouched, the time it missed kept.
    ASSERT_EQ(behind->ParticleCount(), static_cast<int>(frozen.size()));
    for (size_t i = 0; i < frozen.size(); ++i) {
        EXPECT_EQ(behind->Particles()[i].Position, frozen[i].Position);
        EXPECT_EQ(behind->Particles()[i].Age, frozen[i].Age);
    }
    // 90 frames of 1/60 s.
    EXPECT_NEAR(behind->HiddenTime(), 1.5f, 1e-3f);
    EXPECT_NE(ahead->Particles().front().Position, moving.front().Position);
    EXPECT_EQ(ahead->HiddenTime(), 0.0f);

    // Turned around: the first frame it is seen it runs the missed time ahead, and looks like
    // a system that never stopped: as full, no particle older than its life, newborns present.
    cam->SetEuler({0, 180, 0});
    // Makes up the 1.5 s missed as well as this frame's own step.
    loop.Frame(1.0f / 60.0f);
    EXPECT_EQ(behind->HiddenTime(), 0.0f);
    EXPECT_NEAR(behind->ParticleCount(), 200, 4);
    float youngest = 1e9f, oldest = 0;
    for (const Particle& p : behind->Particles()) {
        youngest = std::min(youngest, p.Age);
        oldest = std::max(oldest, p.Age);
    }
    EXPECT_LT(youngest, 0.1f);
    // The life is 4 s, so particles from before the gap must still be there. Clearing and starting
    // afresh would leave none older than about 1.5 s.
    EXPECT_GT(oldest, 3.5f);
    EXPECT_LT(oldest, 4.0f);
    // The particles that were there before all aged by the missed time (or died of it).
    EXPECT_GT(behind->Particles().front().Age, frozen.front().Age);

    // Without any camera every system simulates.
    sc.DestroyImmediate(cam);
    frozen = ahead->Particles();
    std::vector<Particle> before = behind->Particles();
    loop.Frame(1.0f / 60.0f);
    EXPECT_TRUE(behind->InView());
    EXPECT_NE(behind->Particles().back().Position, before.back().Position);
}

TEST_F(ParticleSystemTest, BadTimeStepsChangeNothing) {
    ParticleSystem* ps = Burst(5);
    ps->Play();
    // Fires the burst, so there are particles to disturb. At 0.05 s they are far from the end of
    // their lives.
    ps->Simulate(0.05f);
    std::vector<Particle> before = ps->Particles();
    // Zero, negative, NaN and infinite steps are all ignored. One NaN let through would spread
    // into every position, and an infinite step would outlast every life.
    for (float dt : {0.0f, -1.0f, std::nanf(""), Infinity}) ps->Simulate(dt);
    ASSERT_EQ(ps->ParticleCount(), 5);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(ps->Particles()[i].Position, before[i].Position);
}

}  // namespace
}  // namespace tw
