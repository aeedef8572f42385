// The athlete's visual: bones copying the bodies, the star spread and the twist, the pieces
// each skin builds, rebuilding, the propeller and the trails.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Loop.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/TrailRenderer.h"
#include "engine/physics/Collider.h"
#include "game/fx/Fx.h"
#include "game/world/Gfx.h"
#include "tests/game/athlete/VisualFixture.h"

namespace tw::test {
namespace {

constexpr float Dt = 1.0f / 60.0f;
constexpr float Eps = 1e-4f;

void ExpectNear(Vec3 a, Vec3 b, float eps = Eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
void ExpectSame(Color a, Color b) {
    EXPECT_NEAR(a.r, b.r, 1e-5f);
    EXPECT_NEAR(a.g, b.g, 1e-5f);
    EXPECT_NEAR(a.b, b.b, 1e-5f);
    EXPECT_NEAR(a.a, b.a, 1e-5f);
}

class PlayerVisualTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterGameShaders(); }
    Figure Make(const Skin& skin = SkinOf(0, 0, 0, 0, 0, 0, 0), Vec3 feet = Vec3(0.0f)) {
        return Figure(loop.GetScene(), feet, skin);
    }
    Loop loop;
};

TEST_F(PlayerVisualTest, BonesAreMadeInOrderAndFollowTheirBodies) {
    Figure f = Make();
    PlayerVisual& v = *f.Visual;
    ASSERT_EQ(v.BoneCount(), 11);
    for (int i = 0; i < 11; ++i) {
        Object* vis = v.BoneVis(i);
        ASSERT_NE(vis, nullptr);
        PartId id = BoneTable[static_cast<size_t>(i)].Id;
        EXPECT_EQ(vis->name, std::string(PartName(id)) + "_Vis");
        EXPECT_EQ(vis->Parent(), v.GetObject());
        EXPECT_EQ(v.V(id), vis);
        ExpectNear(vis->Position(), f.Of(id)->Position());  // placed at once
    }
    EXPECT_EQ(v.BoneVis(-1), nullptr);
    EXPECT_EQ(v.BoneVis(11), nullptr);
    EXPECT_EQ(v.Bones()[4].Side, 0);
    EXPECT_EQ(v.Bones()[4].Chain, 1);
    EXPECT_EQ(v.Bones()[4].ChainRoot.Get(), f.Of(PartId::UpperArm0));

    // A tumbling, moving body: no twist, no star, the bones sit exactly on their bodies.
    f.Turn(Euler(0, 0, 130), {0, 1, 0});
    for (Object* s : f.Src) s->Translate({3, 2, 0});
    f.Of(PartId::LowerArm1)->SetEuler({0, 0, -40});
    loop.Frame(Dt);
    for (int i = 0; i < 11; ++i) {
        Object* src = f.Src[static_cast<size_t>(i)];
        ExpectNear(v.BoneVis(i)->Position(), src->Position());
        EXPECT_LT(Angle(v.BoneVis(i)->Rotation(), src->Rotation()), 0.01f) << i;
    }
}

TEST_F(PlayerVisualTest, PlaybackAndAMissingTorsoStopTheFollowing) {
    Figure f = Make();
    PlayerVisual& v = *f.Visual;
    v.Playback = true;
    for (Object* s : f.Src) s->Translate({1, 0, 0});
    loop.Frame(Dt);
    ExpectNear(v.V(PartId::Head)->Position(), {0, 1.63f, 0});  // where the replay left it

    v.Playback = false;
    loop.Frame(Dt);
    ExpectNear(v.V(PartId::Head)->Position(), {1, 1.63f, 0});

    // Without the torso there is nothing to twist about: the bones keep their pose.
    Object* head = f.Of(PartId::Head);
    loop.GetScene().DestroyImmediate(f.Of(PartId::Torso));
    head->Translate({1, 0, 0});
    loop.Frame(Dt);
    ExpectNear(v.V(PartId::Head)->Position(), {1, 1.63f, 0});
}

// Where the lower end of each limb goes: the limb turns by the spread about the torso's right
// axis, so its end leaves the body's plane by (its reach along the torso's up) * sin(spread),
// toward the camera (-z) on the near side and away on the far side, whether the limb hangs or
// is raised overhead as in the star pose.
TEST_F(PlayerVisualTest, StarSpreadsNearLimbsTowardTheCameraAndFarOnesAway) {
    struct Case {
        PartId Id, Root;
        float Length, Spread;  // at Star = 1
        float Dir;             // -1 toward the camera
    };
    const Case cases[] = {
        {PartId::LowerArm0, PartId::UpperArm0, 0.3f, 70, -1},
        {PartId::LowerArm1, PartId::UpperArm1, 0.3f, 70, +1},
        {PartId::Shin0, PartId::Thigh0, 0.44f, 32, -1},
        {PartId::Shin1, PartId::Thigh1, 0.44f, 32, +1},
    };
    struct Pose {
        const char* Name;
        Quat Whole;
        bool Star;
    };
    // Upright, lying on the back (head toward -x), and the star pose tilted forward.
    for (Pose pose :
         {Pose{"standing", Quat(1, 0, 0, 0), false}, Pose{"lying", Euler(0, 0, 90), false},
          Pose{"star pose", Euler(0, 0, -25), true}})
        for (float star : {1.0f, 0.5f, 0.001f, 0.0f}) {
            Figure f = Make();
            if (pose.Star) f.StarPose();
            f.Turn(pose.Whole, {0, 1, 0});
            f.Visual->Star = star;
            loop.Frame(Dt);
            float k = star > 0.001f ? star : 0.0f;
            Vec3 up = f.Of(PartId::Torso)->Up();
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(pose.Name) + " " + PartName(c.Id) + " star " +
                             std::to_string(star));
                Object* vis = f.Visual->V(c.Id);
                Vec3 src = f.Of(c.Id)->Position();
                Vec3 root = f.Of(c.Root)->Position();
                float reach = std::abs(glm::dot(src - root, up));
                EXPECT_GT(reach, 0.2f);
                float expectedZ = src.z + c.Dir * reach * std::sin(k * c.Spread * Deg2Rad);
                EXPECT_NEAR(vis->Position().z, expectedZ, Eps);
                // Distances to the limb's joint are kept: the limb turns, it does not stretch.
                EXPECT_NEAR(glm::length(vis->Position() - root), c.Length, Eps);
                // The upper segment stays on its joint and turns by the same angle.
                Object* upper = f.Visual->V(c.Root);
                ExpectNear(upper->Position(), root);
                EXPECT_NEAR(Angle(upper->Rotation(), f.Of(c.Root)->Rotation()), k * c.Spread,
                            0.05f);
                EXPECT_NEAR(Angle(vis->Rotation(), f.Of(c.Id)->Rotation()), k * c.Spread, 0.05f);
            }
            // The middle of the body never spreads.
            for (PartId id : {PartId::Pelvis, PartId::Torso, PartId::Head})
                ExpectNear(f.Visual->V(id)->Position(), f.Of(id)->Position());
            loop.GetScene().DestroyImmediate(f.Player);
        }
}

TEST_F(PlayerVisualTest, TwistTurnsTheFigureAboutTheTorsoAxis) {
    // Half a twist: the nose points to -x while the bodies still face +x; the sides swap.
    {
        Figure f = Make();
        f.Visual->Twist = 180;
        loop.Frame(Dt);
        ExpectNear(f.Visual->V(PartId::Head)->Right(), {-1, 0, 0});
        ExpectNear(f.Of(PartId::Head)->Right(), {1, 0, 0});
        ExpectNear(f.Visual->V(PartId::UpperArm0)->Position(), {0, 1.56f, 0.2f});
        ExpectNear(f.Visual->V(PartId::Shin1)->Position(), {0, 0.48f, -0.09f});
        for (PartId id : {PartId::Pelvis, PartId::Torso, PartId::Head})
            ExpectNear(f.Visual->V(id)->Position(), f.Of(id)->Position());  // on the axis
        loop.GetScene().DestroyImmediate(f.Player);
    }
    // A quarter twist of a tilted body: the axis is the torso's up, through its middle.
    {
        Figure f = Make();
        f.Turn(Euler(0, 0, 30), {0, 0, 0});
        f.Visual->Twist = 90;
        loop.Frame(Dt);
        Object* torso = f.Of(PartId::Torso);
        Vec3 up = torso->Up(), right = torso->Right();
        Vec3 pivot = torso->Position() + up * 0.27f;
        ExpectNear(f.Visual->V(PartId::Head)->Position(), f.Of(PartId::Head)->Position());
        ExpectNear(f.Visual->V(PartId::Head)->Right(), {0, 0, -1});  // nose to the camera
        // The near shoulder, 0.2 m toward the camera, goes 0.2 m behind the torso.
        Vec3 d = f.Visual->V(PartId::UpperArm0)->Position() - pivot;
        EXPECT_NEAR(glm::dot(d, right), -0.2f, Eps);
        EXPECT_NEAR(glm::dot(d, up), 0.2f, Eps);
        EXPECT_NEAR(d.z, 0.0f, Eps);
        loop.GetScene().DestroyImmediate(f.Player);
    }
    // Star first, then the twist: after half a twist the near hand spreads away from the camera.
    {
        Figure f = Make();
        f.Visual->Star = 1;
        f.Visual->Twist = 180;
        loop.Frame(Dt);
        EXPECT_NEAR(f.Visual->V(PartId::LowerArm0)->Position().z,
                    0.2f + 0.3f * std::sin(70 * Deg2Rad), Eps);
    }
}

struct SkinCase {
    const char* Label;
    Skin Look;
    size_t Head, Shin;  // pieces on the head and on each shin
    size_t Hair, Hat, Face, Shoe;
    const char* Trail;  // "Trail" or "Trail+Sparks"
};

TEST_F(PlayerVisualTest, EachSkinBuildsItsPieces) {
    SkinItem odd;  // a style number no table lists
    odd.Style = 42;
    odd.A = Gfx::Hex("#123456");
    Skin oddLook = SkinOf(1, 0, 0, 0, 1, 0, 1);
    oddLook.Hair = oddLook.Face = oddLook.Hat = oddLook.Shoes = odd;
    const SkinCase cases[] = {
        // Fresh install: short hair, no hat or face item, outfit shoes and trail.
        {"default", SkinOf(0, 0, 0, 0, 0, 0, 0), 11, 6, 2, 0, 0, 3, "Trail"},
        // Spikes, round glasses, propeller (crown, stem and the propeller), high tops, sparks.
        {"propeller", SkinOf(3, 1, 4, 4, 3, 2, 5), 27, 8, 10, 3, 5, 4, "Trail+Sparks"},
        // Bald, ski goggles, crown of six points and jewels, boots, fire trail.
        {"crown", SkinOf(9, 2, 7, 8, 4, 8, 3), 26, 6, 0, 13, 4, 3, "Trail"},
        {"curls+cowboy", SkinOf(5, 5, 5, 5, 2, 6, 2), 9 + 11 + 2 + 3, 6, 11, 3, 2, 3, "Trail"},
        {"long+helmet", SkinOf(6, 6, 6, 6, 5, 4, 6), 9 + 4 + 4 + 3, 7, 4, 3, 4, 4, "Trail"},
        {"tail+headphones", SkinOf(7, 4, 1, 3, 6, 5, 7), 9 + 2 + 3 + 5, 7, 2, 5, 3, 3,
         "Trail+Sparks"},
        {"mohawk+tophat", SkinOf(8, 3, 3, 7, 7, 1, 4), 9 + 7 + 5 + 3, 7, 7, 3, 5, 4, "Trail"},
        {"cap+moustache", SkinOf(4, 0, 2, 1, 1, 7, 0), 9 + 2 + 1 + 3, 6, 2, 3, 1, 3, "Trail"},
        {"beanie+hero", SkinOf(2, 1, 0, 2, 0, 3, 1), 9 + 10 + 2 + 3, 6, 10, 3, 2, 3, "Trail"},
        {"unknown styles", oddLook, 9, 6, 0, 0, 0, 3, "Trail"},
    };
    for (const SkinCase& c : cases) {
        SCOPED_TRACE(c.Label);
        Figure f = Make(c.Look);
        PlayerVisual& v = *f.Visual;
        Object* head = v.V(PartId::Head);
        EXPECT_EQ(Pieces(head).size(), c.Head);
        EXPECT_EQ(Pieces(head, "Hair").size(), c.Hair);
        EXPECT_EQ(Pieces(head, "Hat").size() + Pieces(head, "Propeller").size(), c.Hat);
        EXPECT_EQ(Pieces(head, "Face").size(), c.Face);
        EXPECT_EQ(Pieces(v.V(PartId::Pelvis)).size(), 2u);
        EXPECT_EQ(Pieces(v.V(PartId::Torso)).size(), 3u);
        for (PartId shin : {PartId::Shin0, PartId::Shin1}) {
            EXPECT_EQ(Pieces(v.V(shin)).size(), c.Shin);
            EXPECT_EQ(Pieces(v.V(shin), "Shoe").size(), c.Shoe);
        }
        for (PartId id : {PartId::UpperArm0, PartId::UpperArm1, PartId::Thigh0, PartId::Thigh1})
            EXPECT_EQ(Pieces(v.V(id)).size(), 1u);
        for (PartId id : {PartId::LowerArm0, PartId::LowerArm1})
            EXPECT_EQ(Pieces(v.V(id)).size(), 2u);
        bool sparks = std::string(c.Trail) == "Trail+Sparks";
        EXPECT_EQ(v.Trails().size(), 2u);
        EXPECT_EQ(v.Sparks().size(), sparks ? 2u : 0u);
        EXPECT_EQ(v.Propeller() != nullptr, c.Look.Hat.Style == 4);
        // Nothing the visual builds can be hit.
        std::vector<Collider*> colliders;
        v.GetObject()->GetAllInChildren(colliders);
        EXPECT_TRUE(colliders.empty());
        loop.GetScene().DestroyImmediate(f.Player);
    }
}

TEST_F(PlayerVisualTest, PiecesWearTheSkinsColours) {
    Skin look = SkinOf(3, 1, 4, 4, 0, 0, 0);  // "Огонь" outfit, blue spikes, propeller
    Figure f = Make(look);
    PlayerVisual& v = *f.Visual;
    auto one = [](Object* bone, const char* name) {
        auto p = Pieces(bone, name);
        EXPECT_FALSE(p.empty()) << name;
        return p.empty() ? nullptr : p.front();
    };
    const Color a = look.Outfit.A, b = look.Outfit.B, accent = look.Outfit.C;
    ExpectSame(ColourOf(one(v.V(PartId::Torso), "Shirt")), a);
    ExpectSame(ColourOf(one(v.V(PartId::Torso), "ChestStripe")), accent);
    ExpectSame(ColourOf(one(v.V(PartId::Pelvis), "Shorts")), b);
    ExpectSame(ColourOf(one(v.V(PartId::Pelvis), "Belt")), Gfx::Shade(b, 0.6f));
    ExpectSame(ColourOf(one(v.V(PartId::Head), "Head")), PlayerVisual::SkinTone);
    ExpectSame(ColourOf(one(v.V(PartId::Head), "Nose")), Gfx::Shade(PlayerVisual::SkinTone, 0.92f));
    for (Object* hair : Pieces(v.V(PartId::Head), "Hair"))
        ExpectSame(ColourOf(hair), Gfx::Hex("#2E6BFF"));
    // The far side is a little darker.
    ExpectSame(ColourOf(one(v.V(PartId::UpperArm0), "Sleeve")), a);
    ExpectSame(ColourOf(one(v.V(PartId::UpperArm1), "Sleeve")), Gfx::Shade(a, 0.82f));
    ExpectSame(ColourOf(one(v.V(PartId::Shin1), "Calf")),
               Gfx::Shade(PlayerVisual::SkinTone, 0.82f));
    ExpectSame(ColourOf(one(v.V(PartId::Thigh1), "ShortsLeg")), Gfx::Shade(b, 0.82f));
    // "Под форму" shoes: the upper in the outfit's accent, the trim in the shoe's white.
    ExpectSame(ColourOf(one(v.V(PartId::Shin0), "Shoe")), accent);
    ExpectSame(ColourOf(one(v.V(PartId::Shin1), "Shoe")), Gfx::Shade(accent, 0.82f));
    ExpectSame(ColourOf(one(v.V(PartId::Shin0), "ShoeSole")), Color::White());
    // The propeller's blades in the hat's second colour and blue.
    Object* prop = v.Propeller();
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->Parent(), v.V(PartId::Head));
    auto blades = Pieces(prop, "HatBlade");
    ASSERT_EQ(blades.size(), 2u);
    ExpectSame(ColourOf(blades[0]), look.Hat.B);
    ExpectSame(ColourOf(blades[1]), Gfx::Hex("#2E6BFF"));
    ExpectSame(ColourOf(one(v.V(PartId::Head), "HatCrown")), look.Hat.A);

    // Shoes with colours of their own: "Высокие".
    look.Shoes = Skins::Shoes()[3];
    v.BuildSkin(look);
    ExpectSame(ColourOf(one(v.V(PartId::Shin0), "Shoe")), Gfx::Hex("#E5322D"));
    ExpectSame(ColourOf(one(v.V(PartId::Shin0), "ShoeToe")), Color::White());
    ExpectSame(ColourOf(one(v.V(PartId::Shin1), "ShoeAnkle")),
               Gfx::Shade(Gfx::Hex("#E5322D"), 0.82f));
}

TEST_F(PlayerVisualTest, PropellerSpinsAboutItsOwnAxis) {
    Figure f = Make(SkinOf(0, 0, 0, 4, 0, 0, 0));
    Object* prop = f.Visual->Propeller();
    ASSERT_NE(prop, nullptr);
    ExpectNear(prop->LocalPosition(), {0, 0.45f, 0});
    Quat before = prop->LocalRotation();
    loop.Frame(Dt);
    EXPECT_NEAR(Angle(before, prop->LocalRotation()), 1400.0f * Dt, 0.05f);
    ExpectNear(prop->LocalRotation() * Vec3(0, 1, 0), {0, 1, 0});
}

TEST_F(PlayerVisualTest, RebuildingLeavesOnlyTheLastLookAfterTheFrame) {
    Figure f = Make(SkinOf(0, 0, 0, 4, 0, 0, 5));
    PlayerVisual& v = *f.Visual;
    Object* head = v.V(PartId::Head);
    auto oldTrails = v.Trails();
    Skin look = SkinOf(1, 0, 0, 1, 0, 0, 1);  // cap
    v.BuildSkin(look);
    look.Hat = Skins::Hats()[2];  // then the beanie, in the same frame
    v.BuildSkin(look);
    // The old pieces are hidden at once and gone when the frame ends.
    EXPECT_EQ(Pieces(head, "Hat").size(), 3u);
    EXPECT_EQ(Pieces(head, "HatCuff").size(), 1u);
    EXPECT_EQ(v.Propeller(), nullptr);
    EXPECT_GT(head->Children().size(), 14u);
    EXPECT_EQ(v.Trails().size(), 2u);
    EXPECT_TRUE(v.Sparks().empty());
    loop.Frame(Dt);
    EXPECT_EQ(head->Children().size(), 9u + 2u + 3u);
    EXPECT_EQ(Pieces(head, "HatCrown").size(), 1u);
    EXPECT_EQ(Pieces(head, "HatPeak").size(), 0u);
    EXPECT_EQ(loop.GetScene().Find("Propeller"), nullptr);
    EXPECT_EQ(loop.GetScene().FindAll<TrailRenderer>(true).size(), 2u);
    EXPECT_TRUE(loop.GetScene().FindAll<ParticleSystem>(true).empty());
    for (Object* shin : {v.V(PartId::Shin0), v.V(PartId::Shin1)})
        EXPECT_EQ(shin->Children().size(), 6u);
    for (int i = 0; i < v.BoneCount(); ++i) EXPECT_NE(v.BoneVis(i), nullptr);  // bones stay
}

TEST_F(PlayerVisualTest, TrailsMatchTheItemAndFollowTrailOn) {
    struct Case {
        int Row;
        float Width, Time;
        bool Sparks;
    };
    const Case cases[] = {
        {0, 0.12f, 0.28f, false},  // "Под форму": the outfit's colour
        {1, 0.13f, 0.32f, false},  // "Белый"
        {2, 0.13f, 0.32f, false},  // "Лёд"
        {3, 0.2f, 0.38f, false},   // "Огонь": wider and longer
        {5, 0.13f, 0.32f, true},   // "Искры"
        {7, 0.13f, 0.32f, true},   // "Звездопад"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Skins::Trails()[static_cast<size_t>(c.Row)].Name);
        Skin look = SkinOf(8, 0, 0, 0, 0, 0, c.Row);
        Figure f = Make(look);
        PlayerVisual& v = *f.Visual;
        auto trails = v.Trails();
        ASSERT_EQ(trails.size(), 2u);
        for (int side = 0; side < 2; ++side) {
            TrailRenderer* t = trails[static_cast<size_t>(side)];
            EXPECT_EQ(t->GetObject()->Parent(), v.V(side == 0 ? PartId::Shin0 : PartId::Shin1));
            ExpectNear(t->GetObject()->LocalPosition(), {0.05f, -0.42f, 0});
            EXPECT_NEAR(t->WidthCurve.Evaluate(0), c.Width, 1e-5f);
            EXPECT_NEAR(t->Time, c.Time, 1e-5f);
            Color head = t->ColorGradient.Evaluate(0);
            Color want = c.Row == 0 ? look.Outfit.A : look.Trail.Gradient.front();
            EXPECT_NEAR(head.r, want.r, 1e-3f);
            EXPECT_NEAR(head.g, want.g, 1e-3f);
            EXPECT_NEAR(head.b, want.b, 1e-3f);
            EXPECT_FALSE(t->Emitting);
        }
        auto sparks = v.Sparks();
        EXPECT_EQ(sparks.size(), c.Sparks ? 2u : 0u);
        for (ParticleSystem* s : sparks) {
            EXPECT_FALSE(s->Emission.Enabled);
            Object* parent = s->GetObject()->Parent();
            EXPECT_TRUE(parent == v.V(PartId::Shin0) || parent == v.V(PartId::Shin1));
        }

        v.TrailOn = true;
        loop.Frame(Dt);
        for (TrailRenderer* t : v.Trails()) EXPECT_TRUE(t->Emitting);
        for (ParticleSystem* s : v.Sparks()) EXPECT_TRUE(s->Emission.Enabled);
        v.TrailOn = false;
        loop.Frame(Dt);
        for (TrailRenderer* t : v.Trails()) EXPECT_FALSE(t->Emitting);
        for (ParticleSystem* s : v.Sparks()) EXPECT_FALSE(s->Emission.Enabled);

        // While the replay plays it switches them itself; TrailOn no longer counts.
        v.Playback = true;
        v.TrailOn = true;
        loop.Frame(Dt);
        for (TrailRenderer* t : v.Trails()) EXPECT_FALSE(t->Emitting);
        v.SetTrails(true);
        loop.Frame(Dt);
        for (TrailRenderer* t : v.Trails()) EXPECT_TRUE(t->Emitting);
        for (ParticleSystem* s : v.Sparks()) EXPECT_TRUE(s->Emission.Enabled);
        v.SetTrails(false);
        for (ParticleSystem* s : v.Sparks()) EXPECT_FALSE(s->Emission.Enabled);
        loop.GetScene().DestroyImmediate(f.Player);
    }
}

}  // namespace
}  // namespace tw::test
