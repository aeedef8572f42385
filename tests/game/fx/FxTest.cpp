// The effect calls: what each one builds, how long it lives, and the shared resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Loop.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/particles/TrailRenderer.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture2D.h"
#include "engine/render/Window.h"
#include "engine/scene/DestroyAfter.h"
#include "game/fx/Fx.h"
#include "game/progress/SaveData.h"
#include "tests/support/TempDataDir.h"

namespace tw {
namespace {

// Fixed step of one sixtieth of a second, so lifetimes can be counted in whole frames.
constexpr float Dt = 1.0f / 60.0f;

// GoogleTest builds a new fixture for each test, so each starts with its own Loop and scene, and
// object counts begin at zero.
class FxTest : public DataDirTest {
protected:
    // Looks emitters up by object name, for effects such as Dust and Confetti whose emitters the
    // tests do not receive from the call. The pointers are non-owning and go stale once a burst
    // destroys itself, so call this again after running frames.
    std::vector<ParticleSystem*> Emitters(const std::string& name) {
        std::vector<ParticleSystem*> out;
        for (ParticleSystem* ps : loop.GetScene().FindAll<ParticleSystem>())
            if (ps->GetObject()->name == name) out.push_back(ps);
        return out;
    }
    // Steps whole frames until the time is covered. The small slack absorbs rounding in the
    // running sum: 0.2 seconds should be 12 frames, and without it a sum just short of 0.2 would
    // add a thirteenth.
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += Dt) loop.Frame(Dt);
    }

    Loop loop;
};

TEST_F(FxTest, SoftDotIsAWhiteDiscWithASmoothstepAlpha) {
    auto dot = Fx::SoftDot();
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot, Fx::SoftDot());  // one texture for every effect
    ASSERT_EQ(dot->Width(), 64);
    ASSERT_EQ(dot->Height(), 64);
    EXPECT_EQ(dot->Wrap, TextureWrapMode::Clamp);
    // Pixels are four bytes each in row order with alpha last, so (31, 16) reads byte (31 * 64 +
    // 16) * 4 + 3 = 8003.
    auto alpha = [&](int row, int col) {
        return int(dot->Pixels()[(size_t(row) * 64 + size_t(col)) * 4 + 3]);
    };
    // The expected values follow from a centre at 31.5 and a radius of 32. For (31, 16) the
    // distance is about 15.51, or 0.485 of the radius, leaving 0.515; smoothstep turns that into
    // 0.523, and times 255 it is 133.4, stored as 133.
    struct Case {
        int row, col, alpha;
    };
    // Truncated, not rounded: the centre never reaches 255, (16, 16) reads 59 not 60.
    for (Case c : {Case{31, 31, 254}, Case{32, 32, 254}, Case{31, 16, 133}, Case{16, 16, 59},
                   Case{31, 4, 13}, Case{31, 2, 4}, Case{31, 0, 0}, Case{0, 31, 0}, Case{31, 63, 0},
                   Case{0, 0, 0}, Case{63, 63, 0}})
        EXPECT_EQ(alpha(c.row, c.col), c.alpha) << c.row << "," << c.col;
    // Colour stays white even where alpha is zero, so the shape of the dot lives in alpha alone.
    for (size_t i = 0; i < dot->Pixels().size(); i += 4) {
        ASSERT_EQ(dot->Pixels()[i], 255);
        ASSERT_EQ(dot->Pixels()[i + 1], 255);
        ASSERT_EQ(dot->Pixels()[i + 2], 255);
    }
    // Symmetric about the centre.
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) ASSERT_EQ(alpha(r, c), alpha(63 - r, c));
}

TEST_F(FxTest, EveryEmitterSharesOneMaterialWithTheSoftDot) {
    ASSERT_TRUE(Fx::SpriteShader());
    auto mat = Fx::ParticleMat();
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->GetShader(), Fx::SpriteShader());
    EXPECT_EQ(mat->GetTexture("_MainTex"), std::static_pointer_cast<Texture>(Fx::SoftDot()));
    ASSERT_TRUE(Fx::TrailMat());
    EXPECT_EQ(Fx::TrailMat()->GetShader(), Fx::SpriteShader());
    EXPECT_NE(Fx::TrailMat(), mat);

    // One emitter of each kind: a one-shot burst, a looping ambient cloud and sparks attached to
    // an object. All three must share the material, hence the count of 3 below.
    Fx::Sparks({0, 1, 0}, Color(1, 1, 0));
    Fx::Ambient(nullptr, {0, 5, 10}, {20, 10, 5}, Color(1, 1, 1, 0.5f), 10, 0.1f, 0.2f, 0, 4);
    Object* athlete = loop.GetScene().Create("Player");
    Fx::TrailSparks(athlete, {0, 0.5f, 0}, {Color(1, 0, 0)});
    auto all = loop.GetScene().FindAll<ParticleSystemRenderer>();
    ASSERT_EQ(all.size(), 3u);
    for (auto* r : all) {
        EXPECT_EQ(r->SharedMaterial(), mat);
        EXPECT_FALSE(r->CastShadows);
    }
}

TEST_F(FxTest, BurstIsAOneShotInTheWorldThatDestroysItself) {
    Object* parent = loop.GetScene().Create("Player");
    // Moved off the origin to show that Burst takes a world position: the child must still be at x
    // = 2, where a local offset would put it at 5.
    parent->SetPosition({3, 0, 0});
    ParticleSystem* ps =
        Fx::Burst({2, 1, 0}, Color(0.2f, 0.4f, 0.6f, 1), 18, 5, 0.18f, 0.5f, 0.6f, 0.3f, parent);
    ASSERT_TRUE(ps);
    Object* o = ps->GetObject();
    EXPECT_EQ(o->name, "Burst");
    EXPECT_EQ(o->Parent(), parent);
    EXPECT_EQ(o->Position(), Vec3(2, 1, 0));
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_FALSE(ps->Main.Looping);
    EXPECT_FALSE(ps->Main.PlayOnAwake);
    EXPECT_EQ(ps->Main.Space, SimulationSpace::World);
    EXPECT_EQ(ps->Main.MaxParticles, 18);
    EXPECT_EQ(ps->Capacity(), 18u);
    EXPECT_EQ(ps->Shape.Type, ShapeType::Sphere);
    EXPECT_FLOAT_EQ(ps->Shape.Radius, 0.3f);
    // The low ends of the random ranges are fractions of the arguments: life 0.6 * 0.5 = 0.3,
    // speed 0.4 * 5 = 2 and size 0.6 * 0.18.
    EXPECT_FLOAT_EQ(ps->Main.StartLifetime.Min, 0.3f);
    EXPECT_FLOAT_EQ(ps->Main.StartSpeed.Min, 2.0f);
    EXPECT_FLOAT_EQ(ps->Main.StartSize.Min, 0.6f * 0.18f);
    ASSERT_TRUE(o->Get<DestroyAfter>());
    // The deadline is an absolute game time, so the current time is subtracted to get the one
    // second left.
    EXPECT_NEAR(o->Get<DestroyAfter>()->Deadline() - Time::GameTime, 1.0, 1e-6);

    loop.Frame(Dt);
    EXPECT_EQ(ps->ParticleCount(), 18);
    // The parent walks off; the sparks stay where they flew.
    std::vector<Vec3> before;
    // Predicts where each particle will be after one more frame at its present velocity. The 0.05
    // tolerance leaves room for forces on it, while a particle that followed the parent would be
    // about 5 off.
    for (const Particle& p : ps->Particles()) before.push_back(p.Position + p.Velocity * Dt);
    parent->Translate({5, 0, 0});
    loop.Frame(Dt);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_LT(glm::distance(ps->Particles()[i].Position, before[i]), 0.05f);
    // Colour and size fade toward the end of life.
    const Particle& p = ps->Particles()[0];
    EXPECT_FLOAT_EQ(ps->ColorOverLifetime.Color.Evaluate(0.5f).a, 0.8f);
    EXPECT_LT(ps->CurrentSize(p), p.StartSize);

    // The raw pointer dangles once the burst is destroyed; the Ref can still be asked and then
    // gives null.
    Ref<Object> ref = o;
    // Two frames have already run, so 57 more make 59, about 0.98 seconds, just before the
    // deadline. The next 6 bring it to 65 frames, about 1.08 seconds, and the burst must be gone.
    Run(0.95f);
    EXPECT_TRUE(ref.Get());
    Run(0.1f);
    EXPECT_FALSE(ref.Get());
    EXPECT_TRUE(parent->Children().empty());
}

TEST_F(FxTest, ABurstWithADirectionConesAlongIt) {
    // Normalised because the dot products below are read as cosines, which needs unit vectors.
    Vec3 dir = glm::normalize(Vec3(1, 1, 0));
    ParticleSystem* ps =
        Fx::Burst({0, 0, 0}, Color(1, 1, 1), 30, 4, 0.2f, 1, 0, 0.1f, nullptr, dir);
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->Shape.Type, ShapeType::Cone);
    EXPECT_FLOAT_EQ(ps->Shape.HalfAngle, 35);
    EXPECT_NEAR(glm::dot(ps->GetObject()->Forward(), dir), 1.0f, 1e-5f);
    loop.Frame(Dt);
    ASSERT_EQ(ps->ParticleCount(), 30);
    // A cone with a half angle of 35 degrees allows a cosine no lower than about 0.819 between a
    // particle's velocity and the direction.
    for (const Particle& p : ps->Particles())
        EXPECT_GE(glm::dot(glm::normalize(p.Velocity), dir), std::cos(35 * Deg2Rad) - 1e-4f);
}

TEST_F(FxTest, DustIsAlwaysSeventyPercentOpaque) {
    // The two inputs have alpha 1 and 0.1, and both must come out at 0.7, so the caller's alpha is
    // ignored.
    for (Color given : {Color(0.8f, 0.7f, 0.5f, 1), Color(0.1f, 0.2f, 0.3f, 0.1f)}) {
        Fx::Dust({0, 0, 0}, given);
        loop.Frame(Dt);
        std::vector<ParticleSystem*> dust = Emitters("Burst");
        ASSERT_EQ(dust.size(), 1u);
        ParticleSystem* ps = dust[0];
        ASSERT_EQ(ps->ParticleCount(), 14);
        for (const Particle& p : ps->Particles()) {
            EXPECT_EQ(p.StartColor, Color(given.r, given.g, given.b, 0.7f));
            EXPECT_GT(p.Velocity.y, 0.0f);  // raised up from the ground
        }
        EXPECT_FLOAT_EQ(ps->Main.GravityModifier, -0.05f);
        // Removed at once so the next pass finds exactly one burst again.
        loop.GetScene().DestroyImmediate(ps->GetObject());
    }
}

TEST_F(FxTest, SplashAndSparksPresets) {
    Fx::Splash({1, 0, 0});
    Fx::Sparks({-1, 0, 0}, Color(1, 0.5f, 0));
    loop.Frame(Dt);
    std::vector<ParticleSystem*> bursts = Emitters("Burst");
    ASSERT_EQ(bursts.size(), 2u);
    // Both effects name their object Burst, so they are told apart by the side they were placed
    // on, without relying on search order.
    ParticleSystem* splash = bursts[0]->GetObject()->Position().x > 0 ? bursts[0] : bursts[1];
    ParticleSystem* sparks = splash == bursts[0] ? bursts[1] : bursts[0];
    EXPECT_EQ(splash->ParticleCount(), 40);
    EXPECT_EQ(splash->Shape.Type, ShapeType::Cone);
    EXPECT_EQ(splash->Main.StartColor.Min, Color(0.75f, 0.9f, 1, 0.9f));
    EXPECT_FLOAT_EQ(splash->Main.GravityModifier, 1.2f);
    EXPECT_EQ(sparks->ParticleCount(), 18);
    EXPECT_EQ(sparks->Shape.Type, ShapeType::Sphere);
    EXPECT_EQ(sparks->Main.StartColor.Min, Color(1, 0.5f, 0));
}

TEST_F(FxTest, ConfettiIs125ParticlesAMetreUpGoneThroughTheLoop) {
    Vec3 at(40, 2, 0);
    Fx::Confetti(at);
    loop.Frame(Dt);
    std::vector<ParticleSystem*> bursts = Emitters("Burst");
    ASSERT_EQ(bursts.size(), 5u);
    int total = 0;
    std::vector<Color> colors;
    for (ParticleSystem* ps : bursts) {
        EXPECT_EQ(ps->GetObject()->Position(), at + Vec3(0, 1, 0));
        total += ps->ParticleCount();
        colors.push_back(ps->Main.StartColor.Min);
        // After one frame a particle can be at most the 0.5 start radius plus 9 * Dt = 0.15 from
        // the emitter.
        for (const Particle& p : ps->Particles())
            EXPECT_LE(glm::distance(p.Position, at + Vec3(0, 1, 0)), 0.5f + 9 * Dt + 1e-3f);
    }
    EXPECT_EQ(total, 125);
    std::vector<Color> expected = {Color(1, 0.35f, 0.35f, 1), Color(1, 0.85f, 0.2f, 1),
                                   Color(0.69f, 0.99f, 0.05f, 1), Color(0.3f, 0.6f, 1, 1),
                                   Color(0.85f, 0.4f, 1, 1)};
    // Compares order as well as content, so the colours must come back in the sequence in which
    // the scene lists the emitters.
    EXPECT_EQ(colors, expected);

    // Five objects in total means the bursts have no extra holder object, so nothing remains once
    // they expire.
    size_t objects = loop.GetScene().ObjectCount();
    EXPECT_EQ(objects, 5u);
    // With the first frame this makes 157 frames, about 2.62 seconds, and the bursts still exist.
    // Six more frames reach about 2.72 seconds, so removal has to fall between the two.
    Run(2.6f);
    EXPECT_EQ(Emitters("Burst").size(), 5u);
    Run(0.1f);
    EXPECT_TRUE(Emitters("Burst").empty());
    EXPECT_EQ(loop.GetScene().ObjectCount(), 0u);
}

TEST_F(FxTest, AmbientIsFullFromTheStartAndBelongsToItsParent) {
    Object* level = loop.GetScene().Create("Level_0");
    ParticleSystem* ps = Fx::Ambient(level, {30, 6, 8}, {60, 12, 10}, Color(1, 1, 1, 0.6f), 40,
                                     0.12f, 0.3f, 0.05f, 6);
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->GetObject()->name, "Ambient");
    EXPECT_EQ(ps->GetObject()->Parent(), level);
    EXPECT_TRUE(ps->Main.Looping);
    EXPECT_TRUE(ps->Main.Prewarm);
    EXPECT_EQ(ps->Main.MaxParticles, 1500);
    EXPECT_TRUE(ps->Noise.Enabled);
    EXPECT_FLOAT_EQ(ps->Noise.Strength, 0.4f);
    EXPECT_FLOAT_EQ(ps->Noise.Frequency, 0.3f);
    // rate x life particles before the first frame, spread through the box.
    EXPECT_NEAR(ps->ParticleCount(), 240, 3);
    // Seeded the wrong way round so that the first particle replaces both corners.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const Particle& p : ps->Particles()) {
        lo = glm::min(lo, p.Position);
        hi = glm::max(hi, p.Position);
    }
    // The box is centred on x = 30 and 60 wide, so it spans 0 to 60; particles must come within 5
    // of both ends.
    EXPECT_LT(lo.x, 5.0f);
    EXPECT_GT(hi.x, 55.0f);

    // A dense one stops at the cap.
    ParticleSystem* dense =
        Fx::Ambient(level, {0, 0, 0}, {10, 10, 10}, Color(1, 1, 1), 1000, 0.1f, 0, 0, 5);
    ASSERT_TRUE(dense);
    // A rate of 1000 with a life of 5 asks for 5000 particles, far over the cap of 1500. The lower
    // bound shows that the cap is nearly filled.
    Run(0.5f);
    EXPECT_LE(dense->ParticleCount(), 1500);
    EXPECT_GE(dense->ParticleCount(), 1400);

    // Destroying the level must take both ambient emitters with it; a frame is run before looking.
    loop.GetScene().Destroy(level);
    loop.Frame(Dt);
    EXPECT_TRUE(loop.GetScene().FindAll<ParticleSystem>().empty());
}

TEST_F(FxTest, TrailIsAThinFadingRibbonNotYetEmitting) {
    Object* hand = loop.GetScene().Create("Hand");
    hand->SetPosition({1, 2, 0});
    TrailRenderer* t = Fx::Trail(hand, {0, -0.1f, 0}, Color(0.2f, 0.8f, 1));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetObject()->name, "Trail");
    EXPECT_EQ(t->GetObject()->Parent(), hand);
    EXPECT_EQ(t->GetObject()->LocalPosition(), Vec3(0, -0.1f, 0));
    EXPECT_EQ(t->SharedMaterial(), Fx::TrailMat());
    EXPECT_FALSE(t->Emitting);
    EXPECT_FALSE(t->CastShadows);
    EXPECT_FLOAT_EQ(t->Time, 0.28f);
    EXPECT_FLOAT_EQ(t->MinVertexDistance, 0.04f);
    EXPECT_FLOAT_EQ(t->WidthCurve.Evaluate(0), 0.12f);
    EXPECT_FLOAT_EQ(t->WidthCurve.Evaluate(1), 0);
    Color head = t->ColorGradient.Evaluate(0), tail = t->ColorGradient.Evaluate(1);
    EXPECT_EQ(head, Color(0.2f, 0.8f, 1, 0.75f));
    EXPECT_EQ(tail, Color(0.2f, 0.8f, 1, 0));

    // Each step of 0.1 exceeds the minimum vertex distance of 0.04, so the lack of points is due
    // to Emitting alone. The same movement with it on adds one point per frame, and the earlier
    // path is not filled in.
    for (int i = 0; i < 10; ++i) {
        hand->Translate({0.1f, 0, 0});
        loop.Frame(Dt);
    }
    EXPECT_TRUE(t->Points().empty());
    t->Emitting = true;
    for (int i = 0; i < 10; ++i) {
        hand->Translate({0.1f, 0, 0});
        loop.Frame(Dt);
    }
    EXPECT_EQ(t->Points().size(), 10u);
}

TEST_F(FxTest, MultiColourTrailUsesAtMostEightEvenlySpacedColours) {
    Object* hand = loop.GetScene().Create("Hand");
    std::vector<Color> ten;
    // Each colour is distinct, so the key checks can tell which of the ten were kept.
    for (int i = 0; i < 10; ++i) ten.push_back(Color(i / 10.0f, 1 - i / 10.0f, 0.5f));
    TrailRenderer* t = Fx::Trail(hand, {0, 0, 0}, ten, 0.3f, 0.6f);
    ASSERT_TRUE(t);
    EXPECT_FLOAT_EQ(t->Time, 0.6f);
    EXPECT_FLOAT_EQ(t->WidthCurve.Evaluate(0), 0.3f);
    // Width falls linearly to zero, so halfway along it is 0.3 * 0.5 = 0.15.
    EXPECT_FLOAT_EQ(t->WidthCurve.Evaluate(0.5f), 0.15f);
    const auto& keys = t->ColorGradient.ColorKeys();
    ASSERT_EQ(keys.size(), 8u);
    // The eight keys hold the first eight colours, and the last two of the ten are dropped. Times
    // run from 0 to 1 in steps of one seventh.
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_FLOAT_EQ(keys[k].Time, k / 7.0f);
        EXPECT_EQ(keys[k].Value, ten[k]);
    }
    const auto& alpha = t->ColorGradient.AlphaKeys();
    ASSERT_EQ(alpha.size(), 3u);
    EXPECT_FLOAT_EQ(t->ColorGradient.Evaluate(0).a, 0.9f);
    EXPECT_FLOAT_EQ(t->ColorGradient.Evaluate(0.6f).a, 0.6f);
    EXPECT_FLOAT_EQ(t->ColorGradient.Evaluate(1).a, 0);

    // A single colour needs its own case: spacing by k / (count - 1) would be 0 / 0, so its one
    // key sits at 0 and holds along the whole trail.
    TrailRenderer* one = Fx::Trail(hand, {0, 0, 0}, {Color(1, 0, 0)}, 0.2f, 0.5f);
    ASSERT_EQ(one->ColorGradient.ColorKeys().size(), 1u);
    EXPECT_EQ(one->ColorGradient.ColorKeys()[0].Time, 0.0f);
    EXPECT_EQ(one->ColorGradient.Evaluate(0.8f).r, 1.0f);
    // No colours at all: a white trail rather than a crash.
    ASSERT_TRUE(Fx::Trail(hand, {0, 0, 0}, {}, 0.2f, 0.5f));
}

TEST_F(FxTest, TrailSparksRunSilentlyUntilEnabled) {
    Object* foot = loop.GetScene().Create("Foot");
    // A quarter turn about z carries the local offset (0.5, 0, 0) to (0, 0.5, 0), so the sparks
    // belong at (2, 1.5, 0) in the world.
    foot->SetPositionAndRotation({2, 1, 0}, Euler(0, 0, 90));
    ParticleSystem* ps =
        Fx::TrailSparks(foot, {0.5f, 0, 0}, {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1)});
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->GetObject()->name, "Sparks");
    EXPECT_EQ(ps->GetObject()->Parent(), foot);
    EXPECT_LT(glm::distance(ps->GetObject()->Position(), Vec3(2, 1.5f, 0)), 1e-5f);
    EXPECT_TRUE(ps->IsPlaying());
    // The system plays from the start with emission off, so switching sparks on later takes only
    // this flag.
    EXPECT_FALSE(ps->Emission.Enabled);
    EXPECT_EQ(ps->Main.MaxParticles, 200);
    Run(1.0f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    ps->Emission.Enabled = true;
    Run(0.2f);
    // Nine particles in 0.2 seconds is about 45 a second. None of the silent second is made up in
    // one go.
    EXPECT_NEAR(ps->ParticleCount(), 9, 1);
    for (const Particle& p : ps->Particles()) {
        // Between the first and the last colour, never the middle one's pure green.
        EXPECT_NEAR(p.StartColor.r + p.StartColor.b, 1.0f, 1e-5f);
        EXPECT_EQ(p.StartColor.g, 0.0f);
    }
}

TEST_F(FxTest, VibrateFollowsTheSetting) {
    SaveData::SetVibration(false);
    // The request counter is a running total, so the test compares it with a reading taken
    // beforehand.
    int before = Haptics::Requests();
    Fx::Vibrate();
    EXPECT_EQ(Haptics::Requests(), before);
    SaveData::SetVibration(true);
    Fx::Vibrate();
    EXPECT_EQ(Haptics::Requests(), before + 1);
}

TEST_F(FxTest, WithoutTheSpriteShaderEffectsAreSkippedAndTrailsHaveNoMaterial) {
    // Restores the static shader name in its destructor, so it is put back even when a failed
    // ASSERT returns early. Otherwise later tests would find no shader.
    struct NameGuard {
        std::string saved = Fx::SpriteShaderName;
        ~NameGuard() { Fx::SpriteShaderName = saved; }
    } guard;
    ASSERT_TRUE(Fx::ParticleMat());  // made earlier: still not handed out below
    Fx::SpriteShaderName = "Missing/Sprite";
    EXPECT_FALSE(Fx::SpriteShader());
    EXPECT_FALSE(Fx::ParticleMat());
    EXPECT_FALSE(Fx::TrailMat());
    Object* player = loop.GetScene().Create("Player");
    EXPECT_FALSE(Fx::Burst({0, 0, 0}, Color(1, 1, 1), 10, 1, 1, 1, 0, 0));
    Fx::Dust({0, 0, 0}, Color(1, 1, 1));
    Fx::Sparks({0, 0, 0}, Color(1, 1, 1));
    Fx::Splash({0, 0, 0});
    Fx::Confetti({0, 0, 0});
    EXPECT_FALSE(Fx::Ambient(player, {0, 0, 0}, {1, 1, 1}, Color(1, 1, 1), 10, 1, 1, 0, 1));
    EXPECT_FALSE(Fx::TrailSparks(player, {0, 0, 0}, {Color(1, 1, 1)}));
    // Unlike the emitters, a trail is still created and returned, so callers can set Emitting on
    // it without a shader; it only lacks a material.
    TrailRenderer* t = Fx::Trail(player, {0, 0, 0}, Color(1, 0, 0));
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->SharedMaterial());
    t->Emitting = true;
    for (int i = 0; i < 5; ++i) {
        player->Translate({0.2f, 0, 0});
        loop.Frame(Dt);
    }
    EXPECT_FALSE(t->Points().empty());
    EXPECT_TRUE(loop.GetScene().FindAll<ParticleSystem>().empty());
    EXPECT_EQ(loop.GetScene().ObjectCount(), 2u);  // the player and its trail
}

TEST_F(FxTest, ParticlesDrawAsSoftDots) {
    // The final 0 keeps a video driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions wo;
    wo.Width = 160;
    wo.Height = 160;
    wo.Hidden = true;
    std::unique_ptr<Window> window = Window::Open(wo);
    if (!window) GTEST_SKIP() << "no GLES 3 context";
    // Render settings are shared by the whole process, so they are reset before drawing and again
    // at the end.
    RenderSettings::Reset();
    Object* cam = loop.GetScene().Create("Main Camera");
    cam->tag = Camera::MainTag;
    cam->SetPosition({0, 0, -5});
    auto* camera = cam->Add<Camera>();
    camera->ClearFlags = CameraClearFlags::SolidColor;
    camera->BackgroundColor = Color(0, 0, 0, 1);
    camera->FieldOfView = 30;
    // One still white dot two metres wide.
    ParticleSystem* ps = Fx::Burst({0, 0, 0}, Color(1, 1, 1), 1, 0, 2, 5, 0, 0);
    ASSERT_TRUE(ps);
    // Set before the first frame, which is when the particle is emitted. A fixed size replaces the
    // random range and both fades are turned off, so brightness depends on the texture alone.
    ps->Main.StartSize = 2.0f;
    ps->SizeOverLifetime.Enabled = false;
    ps->ColorOverLifetime.Enabled = false;
    loop.Frame(Dt);
    ASSERT_EQ(ps->ParticleCount(), 1);

    RenderPipeline pipeline;
    RenderTexture& frame = window->Frame();
    pipeline.Render(loop.GetScene(), frame);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(frame.ReadPixels(rgba));
    // Projects a world point to a pixel and reads only its red byte, which is enough for a white
    // dot on black.
    auto grey = [&](Vec3 world) {
        Vec3 s = camera->WorldToScreenPoint(world);
        return rgba[(size_t(s.y) * size_t(frame.Width()) + size_t(s.x)) * 4] / 255.0f;
    };
    // Brightest in the middle, fading outward (smoothstep of the distance), dark at the rim.
    EXPECT_GT(grey({0, 0, 0}), 0.95f);
    // The dot has a radius of 1, so this point is halfway out and smoothstep(0.5) is 0.5. At 0.95
    // it is about 0.007, and (0.8, 0.8) is 1.13 from the centre, inside the square sprite but
    // outside the disc.
    EXPECT_NEAR(grey({0.5f, 0, 0}), 0.5f, 0.06f);
    EXPECT_LT(grey({0.95f, 0, 0}), 0.05f);
    EXPECT_LT(grey({0.8f, 0.8f, 0}), 0.02f);
    RenderSettings::Reset();
}

}  // namespace
}  // namespace tw
