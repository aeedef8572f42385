// The builder's terrain and apparatus pieces one at a time: sizes at their limits, counts of
// repeated parts, and the generator behind every random placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "game/core/MapInfo.h"
#include "game/fx/GameShaders.h"
#include "game/world/Bar.h"
#include "game/world/Gfx.h"
#include "game/world/Level.h"
#include "game/world/LevelBuilder.h"
#include "game/world/Spin.h"
#include "game/world/Surface.h"
#include "game/world/Trampoline.h"
#include "tests/support/PhysicsFixture.h"
#include "tests/support/TreeDigest.h"

namespace tw {
namespace {

// Opens the builder's pieces to the tests.
struct Pieces : LevelBuilder {
    using LevelBuilder::Asteroid;
    using LevelBuilder::BackyardDecor;
    using LevelBuilder::BarAt;
    using LevelBuilder::Building;
    using LevelBuilder::ConstructionDecor;
    using LevelBuilder::Finish;
    using LevelBuilder::IcePlatform;
    using LevelBuilder::Island;
    using LevelBuilder::Platform;
    using LevelBuilder::Posts;
    using LevelBuilder::RooftopDecor;
    using LevelBuilder::SpaceDecor;
    using LevelBuilder::Station;
    using LevelBuilder::SwingBar;
    using LevelBuilder::Tramp;
    using LevelBuilder::Tree;
    using LevelBuilder::Water;
};

// Shared ground for the tests below. A test calls one piece, which adds its parts under the root
// that Begin made, and then takes those parts with Fresh to check them. Parts are told apart by
// colour, by exact scale or by the order they were made in, so reordering a piece's parts can
// break a test.
class LevelPiecesTest : public PhysicsFixture {
protected:
    // Begin gets map index 0, which is why the expected glow and flag colours below are read from
    // MapInfo::All()[0].
    void SetUp() override {
        RegisterGameShaders();
        LevelBuilder::Begin(0, "Pieces", 1);
        // This member hides the builder's static of the same name inside the tests. It keeps
        // pointing at the root made here, even when a test calls Begin again.
        root = LevelBuilder::root;
    }

    /// Objects made since the last call.
    std::vector<Object*> Fresh() {
        std::vector<Object*> out;
        // Only direct children of the root are returned, in creation order. Parts hung under
        // another object, such as a trampoline's legs or a bar's posts, have to be read from that
        // object's own children. The index only works while nothing is removed from the root
        // between two calls.
        for (size_t i = seen; i < root->Children().size(); ++i) out.push_back(root->Children()[i]);
        seen = root->Children().size();
        return out;
    }

    // The renderer is not checked here, so the caller must know the object has one. WithColor
    // tests for it first.
    static Color ColorOf(const Object* o) {
        return o->Get<MeshRenderer>()->SharedMaterial()->GetColor();
    }
    // Colours are compared exactly, which holds because the expected value comes from the same
    // Hex, Shade or constant that the piece uses. Creation order is kept, and the draw order tests
    // rely on that.
    static std::vector<Object*> WithColor(const std::vector<Object*>& objs, Color c) {
        std::vector<Object*> out;
        for (Object* o : objs)
            if (o->Get<MeshRenderer>() && ColorOf(o) == c) out.push_back(o);
        return out;
    }

    Object* root = nullptr;
    size_t seen = 0;
};

TEST_F(LevelPiecesTest, PlatformIsNeverThinnerThanItsMinimum) {
    Color c = Gfx::Hex("#A9744A");
    // From 0.95 up to 1 the slab would be only 0.05 thick, so the minimum of 0.2 takes over. It
    // must grow downwards, putting the centre at 0.9, because the top is the height the level
    // asked for.
    Pieces::Platform(0, 4, 1, c, 0.95f);
    auto made = Fresh();
    ASSERT_EQ(made.size(), 2u);
    Object* body = made[0];
    EXPECT_NEAR(body->LocalScale().y, 0.2f, 1e-6f);
    EXPECT_NEAR(body->Position().y + body->LocalScale().y / 2, 1.0f, 1e-6f) << "top stays at 1";
    EXPECT_EQ(body->LocalScale().x, 4.0f);
    ASSERT_NE(body->Get<Surface>(), nullptr);
    EXPECT_EQ(body->Get<Surface>()->Kind, SurfaceKind::Platform);
    EXPECT_EQ(body->Get<Surface>()->DustColor, LevelBuilder::Lighten(c, 0.35f));
    EXPECT_EQ(body->GetAll<Collider>().size(), 1u);
    EXPECT_TRUE(made[1]->GetAll<Collider>().empty()) << "the trim is only seen";
    EXPECT_EQ(ColorOf(made[1]), Gfx::Shade(c, 0.75f));

    Pieces::Platform(0, 4, 3, c);  // from the ground
    EXPECT_NEAR(Fresh()[0]->LocalScale().y, 3.0f, 1e-6f);
}

// The limit is tried from both sides: a gap of 0.05 gives no posts and 0.06 gives four. Equal
// heights and a bottom above the top give none either. Posts fill the whole gap, so 3 over 0 makes
// them 3 tall, centred at 1.5.
TEST_F(LevelPiecesTest, PostsNeedMoreThanFiveCentimetres) {
    struct Case {
        float top, bottom;
        size_t posts;
    };
    // 0.55 - 0.5 rounds to a hair above 0.05 in floats: still no posts.
    const Case cases[] = {{1.05f, 1.0f, 0}, {0.05f, 0, 0}, {0.55f, 0.5f, 0}, {1, 1, 0},
                          {0, 1, 0},        {0.06f, 0, 4}, {3, 0, 4}};
    for (const Case& c : cases) {
        Pieces::Posts(0, 2, c.top, c.bottom, LevelBuilder::White);
        auto made = Fresh();
        EXPECT_EQ(made.size(), c.posts) << c.top << " over " << c.bottom;
        for (Object* p : made) {
            EXPECT_NEAR(p->LocalScale().y, c.top - c.bottom, 1e-6f);
            EXPECT_NEAR(p->Position().y, (c.top + c.bottom) / 2, 1e-6f);
        }
    }
}

// A row of lights whose next step lands exactly on the hull's end stops there: float rounding
// must not add a light hanging half off the edge (the space station's start block).
TEST_F(LevelPiecesTest, StationWindowsStayOnTheHull) {
    struct Case {
        float x0, x1;
        int windows;
    };
    // In the first case the lights stand at -2.7, -2, -1.3, -0.6, 0.1 and 0.8, and a seventh would
    // land on 1.5, the hull's end. The other two hulls are 3 long and hold four: from 3.8 to 5.9,
    // with the next at 6.6 already past 6.5.
    const Case cases[] = {{-3, 1.5f, 6}, {3.5f, 6.5f, 4}, {25.5f, 28.5f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x0);
        Pieces::Station(c.x0, c.x1, 0, Gfx::Hex("#B8BCC8"));
        std::vector<float> xs;
        for (Object* o : Fresh()) {
            // A light is recognised by its exact size; the station's other parts are passed over.
            if (o->LocalScale() != Vec3(0.3f, 0.12f, 0.04f)) continue;
            xs.push_back(o->Position().x);
            EXPECT_EQ(o->Get<MeshRenderer>()->SharedMaterial()->GetColor("_Emission"),
                      MapInfo::All()[0].Accent * 1.8f);
        }
        ASSERT_EQ(static_cast<int>(xs.size()), c.windows);
        for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.x0 + 0.3f + 0.7f * i, 1e-4f);
        // 0.15 is half a light's width, so this checks its outer edge and not just its centre.
        EXPECT_LE(xs.back() + 0.15f, c.x1) << "the last light is on the hull";
    }
}

TEST_F(LevelPiecesTest, FinishLaysTwoChequersPerMetreStartingWhite) {
    // The platform is 4.7 long, which has room for nine whole tiles of 0.5. They end at 24.3 and
    // the last 0.2 stays bare, since no tile is cut to fit.
    Pieces::Finish(19.8f, 24.5f, 1.2f, Gfx::Hex("#A9744A"), 0);
    auto made = Fresh();
    std::vector<Object*> tiles;
    for (Object* o : made)
        if (o->LocalScale() == Vec3(0.5f, 0.03f, 0.5f)) tiles.push_back(o);
    ASSERT_EQ(tiles.size(), 9u);  // floor(4.7 · 2)
    for (size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(ColorOf(tiles[i]), i % 2 == 0 ? LevelBuilder::White : LevelBuilder::MatBlack);
        EXPECT_NEAR(tiles[i]->Position().x, 19.8f + 0.25f + 0.5f * i, 1e-4f);
        EXPECT_FALSE(tiles[i]->Get<MeshRenderer>()->CastShadows);
    }
    EXPECT_EQ(made[0]->Get<Surface>()->Kind, SurfaceKind::Finish);
    // The cloth is a child of the flag object, so it is missing from the list Fresh returned and
    // is reached through its parent.
    Object* flag = root->FindChild("Flag");
    ASSERT_NE(flag, nullptr);
    ASSERT_EQ(flag->Children().size(), 1u);
    Object* cloth = flag->Children()[0];
    EXPECT_EQ(cloth->LocalPosition(), Vec3(0.4f, 0, 0));
    EXPECT_EQ(ColorOf(cloth), MapInfo::All()[0].Accent);
    EXPECT_EQ(cloth->Get<MeshRenderer>()->SharedMaterial()->GetColor("_Emission"),
              MapInfo::All()[0].Accent * 0.6f);
}

TEST_F(LevelPiecesTest, FinishIslandCarriesItsTreeOnlyWhenWide) {
    Pieces::Finish(39, 44.5f, 5, Gfx::Hex("#8B6B4A"), 3.8f, true);
    auto wide = Fresh();
    EXPECT_EQ(wide[0]->Get<Surface>()->Kind, SurfaceKind::Finish);
    EXPECT_EQ(wide[0]->Get<Surface>()->DustColor, Gfx::Hex("#C9E8B5"));
    // The trunk stands for the whole tree because its colour is fixed, while the crown's tint is
    // drawn at random.
    EXPECT_EQ(WithColor(wide, Gfx::Hex("#7A5232")).size(), 1u) << "one trunk";
    Pieces::Island(0, 3.5f, 0);
    EXPECT_TRUE(WithColor(Fresh(), Gfx::Hex("#7A5232")).empty()) << "3.5 is not wider than 3.5";
}

TEST_F(LevelPiecesTest, BuildingWindowsRunDownToTwelveMetresBelowTheRoof) {
    Pieces::Building(0, 4, 0, Gfx::Hex("#4B4F6B"));
    auto made = Fresh();
    std::vector<float> rows;
    int perRow = 0;
    for (Object* o : made) {
        if (o->LocalScale() != Vec3(0.55f, 0.8f, 0.04f)) continue;
        float y = o->Position().y;
        // Windows are made row by row, so a change in height starts a new row. Only the first row
        // is counted for its width.
        if (rows.empty() || std::fabs(rows.back() - y) > 1e-4f) rows.push_back(y);
        if (rows.size() == 1) ++perRow;
    }
    // The seventh row is at -1.5 - 1.6 · 6 = -11.1. An eighth would be at -12.7, below the twelve
    // metre limit.
    ASSERT_EQ(rows.size(), 7u);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(rows[i], -1.5f - 1.6f * i, 1e-4f);
    EXPECT_EQ(perRow, 3);  // x = 0.6, 1.7, 2.8 before 3.6
    // The tower reaches down to -25 and only the roof box stands on a wide roof.
    EXPECT_NEAR(made[0]->Position().y - made[0]->LocalScale().y / 2, -25.0f, 1e-4f);
    EXPECT_EQ(WithColor(made, LevelBuilder::Metal).size(), 2u) << "roof box and antenna";
    Pieces::Building(0, 3, 0, Gfx::Hex("#4B4F6B"));
    EXPECT_EQ(WithColor(Fresh(), LevelBuilder::Metal).size(), 1u) << "3 wide: antenna only";
}

TEST_F(LevelPiecesTest, TrampolineLegsAndSpringsFollowItsWidth) {
    struct Case {
        float width;
        std::vector<float> legX;
        int springs;
    };
    // The two narrow beds both have legs at 1.2 either side of the middle. The wide ones get a
    // middle pair too, and their outer legs stand 0.2 in from the ends. Springs are 0.32 apart,
    // starting 0.3 in from the left end.
    const Case cases[] = {
        {2.8f, {-1.2f, 1.2f}, 8},
        {3.4f, {-1.2f, 1.2f}, 10},
        {6, {-2.8f, 0, 2.8f}, 18},
        {50, {-24.8f, 0, 24.8f}, 155},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Trampoline* t = Pieces::Tramp(3, 0.6f, c.width);
        Object* o = t->GetObject();
        Fresh();
        EXPECT_EQ(o->Position(), Vec3(3, 0.6f, 0));
        std::vector<float> legs, springs;
        for (Object* ch : o->Children()) {
            // This has to come before ColorOf, which would follow a null renderer.
            if (!ch->Get<MeshRenderer>()) continue;
            Color col = ColorOf(ch);
            if (col == LevelBuilder::MatBlack && ch->LocalScale() == Vec3(0.08f, 0.3f, 0.08f))
                legs.push_back(ch->LocalPosition().x);
            if (col == LevelBuilder::Metal) springs.push_back(ch->LocalPosition().x);
        }
        std::vector<float> want;
        // Both legs at one x are made before the next x, so each expected value appears twice in a
        // row: -2.8, -2.8, 0, 0, 2.8, 2.8 for the bed of width 6.
        for (float x : c.legX) want.insert(want.end(), {x, x});  // one under each rail
        ASSERT_EQ(legs.size(), want.size());
        for (size_t i = 0; i < legs.size(); ++i) EXPECT_NEAR(legs[i], want[i], 1e-5f);
        ASSERT_EQ(static_cast<int>(springs.size()), c.springs);
        EXPECT_NEAR(springs.front(), -c.width / 2 + 0.3f, 1e-5f);
        EXPECT_LT(springs.back(), c.width / 2 - 0.2f);
        // The eighth spring of the 2.8 bed is at -1.1 + 7 · 0.32 = 1.14. A ninth at 1.46 would be
        // past the limit of 1.2.
        if (c.width == 2.8f) {
            EXPECT_NEAR(springs.back(), 1.14f, 1e-4f);
        }
        // Only the bed collider, its top at the trampoline's origin.
        std::vector<Collider*> colliders;
        o->GetAllInChildren<Collider>(colliders);
        ASSERT_EQ(colliders.size(), 1u);
        auto* box = dynamic_cast<BoxCollider*>(colliders[0]);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetObject()->name, "MatCollider");
        // The box is 0.2 high and centred 0.1 down, which puts its upper face at local height 0.
        EXPECT_EQ(box->Size(), Vec3(c.width, 0.2f, 2));
        EXPECT_EQ(box->Center(), Vec3(0, -0.1f, 0));
        Surface* s = box->Get<Surface>();
        EXPECT_EQ(s->Kind, SurfaceKind::Trampoline);
        EXPECT_EQ(s->Tramp.Get(), t);
        EXPECT_EQ(t->Glow, MapInfo::All()[0].Accent);
        EXPECT_EQ(t->Visual.Get(), o->FindChild("MatVisual"));
    }
}

TEST_F(LevelPiecesTest, ATrampolineOnAParentIgnoresItsPlacementAndMayHaveNoLegs) {
    Object* carrier = GetScene().Create("Carrier", root);
    carrier->SetPosition({22, 0.45f, 0});
    // The 99s are a position that must have no effect, because the parent decides where the
    // trampoline is. The false turns the legs off.
    Trampoline* t =
        Pieces::Tramp(99, 99, 2.6f, 9.5f, 16, 2.5f, 0.5f, carrier, false, LevelBuilder::SuperTramp);
    Object* o = t->GetObject();
    EXPECT_EQ(o->Parent(), carrier);
    EXPECT_EQ(o->LocalPosition(), Vec3(0));
    EXPECT_EQ(o->Position(), Vec3(22, 0.45f, 0));
    EXPECT_EQ(t->MinBounce, 9.5f);
    EXPECT_EQ(t->Push, 0.5f);
    EXPECT_EQ(t->Restitution, 0.9f);
    // No target was passed, so the field stays NaN. It needs isnan because NaN compares unequal
    // even to itself.
    EXPECT_TRUE(std::isnan(t->TargetX));
    EXPECT_EQ(t->Glow, LevelBuilder::SuperTramp);
    for (Object* ch : o->Children()) {
        if (ch->Get<MeshRenderer>()) {
            EXPECT_NE(ch->LocalScale(), Vec3(0.08f, 0.3f, 0.08f)) << "no legs on a carrier";
        }
    }
}

// The bed visual dips under a hit; the collider the athlete stands on does not.
TEST_F(LevelPiecesTest, TheBedColliderStaysWhileTheVisualDips) {
    Trampoline* t = Pieces::Tramp(0, 0.6f, 2.8f);
    Object* bed = t->GetObject()->FindChild("MatCollider");
    Object* visual = t->Visual.Get();
    t->Hit(10);
    float lowest = 0;
    // Ten frames are about a sixth of a second, and the dip has to show within them. The collider
    // is checked after each frame, since a move that had already sprung back would be missed by
    // one check at the end.
    for (int i = 0; i < 10; ++i) {
        loop.Frame(1.0f / 60);
        lowest = std::min(lowest, visual->LocalPosition().y);
        EXPECT_EQ(bed->Position(), Vec3(0, 0.6f, 0));
    }
    EXPECT_LT(lowest, -0.02f);
}

TEST_F(LevelPiecesTest, BarPostsReachFromTheGripDownToTheirBottom) {
    Bar* bar = Pieces::BarAt(15.2f, 5.8f, 0, LevelBuilder::Metal);
    Object* o = bar->GetObject();
    EXPECT_EQ(o->Position(), Vec3(15.2f, 5.8f, 0));
    // A fixed bar has no body, while the swinging one made further down has one.
    EXPECT_FALSE(bar->Rb);
    std::vector<Object*> posts;
    for (Object* ch : o->Children())
        if (ColorOf(ch) == LevelBuilder::Metal) posts.push_back(ch);
    ASSERT_EQ(posts.size(), 2u);
    for (Object* p : posts) {
        EXPECT_NEAR(p->LocalScale().y, 5.8f, 1e-5f);
        EXPECT_NEAR(p->LocalPosition().y, -2.9f, 1e-5f);
        EXPECT_NEAR(p->Position().y - p->LocalScale().y / 2, 0.0f, 1e-5f) << "down to the ground";
    }
    EXPECT_EQ(std::fabs(posts[0]->LocalPosition().z), 0.9f);
    // The grip lies along z, 1.8 long.
    Object* grip = o->Children()[0];
    // The grip's long axis is its local y, so the rotation must carry y onto z. Its y scale of 0.9
    // gives the length of 1.8.
    EXPECT_NEAR(glm::length(grip->Rotation() * Vec3(0, 1, 0) - Vec3(0, 0, 1)), 0.0f, 1e-5f);
    EXPECT_EQ(grip->LocalScale(), Vec3(0.08f, 0.9f, 0.08f));

    Bar* trapeze = Pieces::SwingBar(4.6f, 11.5f, 4.8f, 30, 3.2f, 0);
    EXPECT_TRUE(trapeze->Rb);
    // Bars are listed in the order they were made, and the exact comparison also shows that no
    // other bar is registered.
    EXPECT_EQ(Bar::All(), (std::vector<Bar*>{bar, trapeze}));
    // Phase 0 at clock 0: straight below the pivot; the mount marks the pivot.
    EXPECT_NEAR(glm::length(trapeze->GetObject()->Position() - Vec3(4.6f, 6.7f, 0)), 0.0f, 1e-5f);
    // The mount is found as the root's last child, so SwingBar must add it after everything else.
    // It sits 0.1 above the pivot at 11.5, and the bar hangs 4.8 below that pivot, at 6.7.
    Object* mount = root->Children().back();
    EXPECT_EQ(mount->Position(), Vec3(4.6f, 11.6f, 0));
}

TEST_F(LevelPiecesTest, TheGeneratorRepeatsPerSeedAndFollowsPcg32) {
    // The reference generator's published output for state 42, stream 54.
    LevelBuilder::Rng reference(42, 54);
    const uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                 0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (uint32_t e : expected) EXPECT_EQ(reference.NextU32(), e);

    // The first two generators share a seed and must agree exactly on each draw. The third has the
    // neighbouring seed and must part from them at least once.
    LevelBuilder::Rng a(7919), b(7919), c(7920);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        float va = a.Value();
        EXPECT_EQ(va, b.Value());
        ASSERT_GE(va, 0.0f);
        ASSERT_LT(va, 1.0f);
        differs |= va != c.Value();
        // Integer and float draws are mixed on purpose, so the two generators must stay in step
        // across both kinds. The upper bound is included: 5 may come up.
        int k = a.Int(0, 5);
        EXPECT_EQ(k, b.Int(0, 5));
        ASSERT_GE(k, 0);
        ASSERT_LE(k, 5);
        // The result is dropped. The draw only keeps this generator at the same point as the
        // others, so that the next float is compared with its counterpart.
        c.Int(0, 5);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.Int(3, 3), 3);
    // When the upper bound is below the lower one, the lower one is returned.
    EXPECT_EQ(a.Int(3, 1), 3);
}

TEST_F(LevelPiecesTest, TheSameSeedPlacesTheSameFoamAndScenery) {
    auto build = [&](int seed) {
        // Begin starts a new root with the given seed, so the result is read from the builder's
        // static and not from the fixture's member. Each tree is destroyed once its digest is
        // taken, so no build leaves objects behind for the next.
        LevelBuilder::Begin(0, "Scenery", seed);
        Pieces::Water(12, 40, -0.2f);
        Pieces::BackyardDecor(-40, 40, true);
        Object* o = LevelBuilder::root;
        std::string d = TreeDigest(o);
        GetScene().DestroyImmediate(o);
        return d;
    };
    std::string a = build(5), b = build(5), c = build(6);
    EXPECT_EQ(FirstDifference(a, b), "");
    EXPECT_NE(FirstDifference(a, c), "") << "a different seed moves things";
}

TEST_F(LevelPiecesTest, BackyardTreesKeepClearOfTheHouse) {
    // Builds the decor once and returns the x of each tree trunk. It also checks that walls are
    // there exactly when a house was asked for, so the caller knows which case it is testing.
    auto trunks = [&](bool house) {
        Pieces::BackyardDecor(-40, 60, house);
        auto made = Fresh();
        bool walls = !WithColor(made, Gfx::Hex("#F2E3C6")).empty();
        EXPECT_EQ(walls, house);
        std::vector<float> xs;
        for (Object* o : WithColor(made, Gfx::Hex("#7A5232"))) xs.push_back(o->Position().x);
        return xs;
    };
    for (int seed = 1; seed <= 20; ++seed) {
        // The generator is replaced directly instead of through Begin, because a new root would
        // leave Fresh looking at the old one.
        LevelBuilder::rng = LevelBuilder::Rng(static_cast<uint64_t>(seed));
        for (float x : trunks(true)) EXPECT_FALSE(x >= -14 && x <= -4) << x << " seed " << seed;
    }
    // Without the house (the free-mode chunks) trees may stand anywhere.
    bool inYard = false;
    // This gives the first loop its meaning: without the house, some seed does put a tree between
    // -14 and -4. One such tree is enough, so the search stops there.
    for (int seed = 1; seed <= 20 && !inYard; ++seed) {
        LevelBuilder::rng = LevelBuilder::Rng(static_cast<uint64_t>(seed));
        for (float x : trunks(false)) inYard |= x >= -14 && x <= -4;
    }
    EXPECT_TRUE(inYard);
}

// The random pieces draw in a fixed order. Each case seeds the generator, builds the piece and
// replays the same draws from an identically seeded reference: a swapped pair of draws, a
// missing or extra draw moves the pieces away from the replay.
class DrawOrderTest : public LevelPiecesTest {
protected:
    static constexpr uint64_t Seed = 4242;

    void SetUp() override {
        LevelPiecesTest::SetUp();
        Fresh();
        // This must follow the base SetUp, whose Begin call seeds the generator with 1. After this
        // line the builder's generator and the reference stand at the same point.
        LevelBuilder::rng = LevelBuilder::Rng(Seed);
    }
    // Takes exactly one draw: 0.5 between 1.5 and 3 gives 2.25. C++ does not fix the order in
    // which function arguments are evaluated, so the tests store draws in variables first and
    // never put two R calls into one argument list.
    float R(float a, float b) { return a + (b - a) * ref.Value(); }
    static void ExpectAt(const Object* o, Vec3 pos, Vec3 scale) {
        EXPECT_LT(glm::length(o->Position() - pos), 1e-4f) << o->name;
        EXPECT_LT(glm::length(o->LocalScale() - scale), 1e-4f) << o->name;
    }
    // Height is left out of the match because it may be random, as an icicle's length is.
    static std::vector<Object*> Scaled(const std::vector<Object*>& objs, float sx, float sz) {
        std::vector<Object*> out;
        for (Object* o : objs)
            if (o->LocalScale().x == sx && o->LocalScale().z == sz) out.push_back(o);
        return out;
    }

    // Only the test advances this generator. One draw too many or too few here shifts all later
    // expected values.
    LevelBuilder::Rng ref{Seed};
};

TEST_F(DrawOrderTest, WaterFoamDrawsDepthLengthThenStep) {
    Pieces::Water(0, 20, -0.2f);
    auto foam = WithColor(Fresh(), Gfx::Hex("#BFE9FF"));
    size_t i = 0;
    // The step to the next strip is drawn in the loop's increment, so it comes after depth and
    // length, and it is also drawn after the last strip. Foam lies 0.01 above the water at -0.2.
    for (float x = 0; x < 20; x += R(1.5f, 3), ++i) {
        float z = R(-0.5f, 30), length = R(0.6f, 1.6f);
        ASSERT_LT(i, foam.size());
        ExpectAt(foam[i], {x, -0.19f, z}, {length, 0.02f, 0.12f});
    }
    EXPECT_EQ(i, foam.size());
}

TEST_F(DrawOrderTest, AsteroidBouldersDrawOffsetDepthThenSize) {
    Pieces::Asteroid(10.5f, 13.5f, 2, Gfx::Hex("#7A7570"));
    auto boulders = WithColor(Fresh(), Gfx::Shade(Gfx::Hex("#7A7570"), 0.65f));
    ASSERT_EQ(boulders.size(), 4u);
    for (Object* b : boulders) {
        float dx = R(-1.2f, 1.2f), z = R(0.3f, 1.6f), size = R(0.2f, 0.45f);
        // The offset is measured from the middle of the rock, 12, and the centres lie 0.05 below
        // its top at 2.
        ExpectAt(b, {12 + dx, 1.95f, z}, Vec3(size));
    }
}

TEST_F(DrawOrderTest, IciclesDrawLengthThenStep) {
    Pieces::IcePlatform(8.6f, 12.2f, 2.2f);
    auto icicles = Scaled(Fresh(), 0.08f, 0.08f);
    size_t i = 0;
    // The row starts 0.2 in from the left end at 8.6 and stops 0.1 short of the right end at 12.2.
    // All icicles are centred at 1.4, whatever their length.
    for (float x = 8.8f; x < 12.1f; x += R(0.3f, 0.6f), ++i) {
        float length = R(0.2f, 0.5f);
        ASSERT_LT(i, icicles.size());
        ExpectAt(icicles[i], {x, 1.4f, -0.9f}, {0.08f, length, 0.08f});
    }
    EXPECT_EQ(i, icicles.size());
}

TEST_F(DrawOrderTest, TreeDrawsLeafTintThenCrownSize) {
    Pieces::Tree(3, 1, 2.2f, 2.5f);
    auto made = Fresh();
    ASSERT_EQ(made.size(), 3u);
    // The trunk is 2.5 tall and stands on 1, so the crown is placed from 3.5. The tint is drawn
    // before the size, and both crown balls share these two draws: the second is 0.7 times as
    // large and a little darker.
    float t = R(0, 1), s = R(1.8f, 2.8f);
    Color leaf = LevelBuilder::Blend(Gfx::Hex("#3E9E4A"), Gfx::Hex("#7AC74F"), t);
    ExpectAt(made[1], {3, 3.5f + 0.35f * s, 2.2f}, Vec3(s));
    EXPECT_EQ(ColorOf(made[1]), leaf);
    ExpectAt(made[2], {3 + 0.3f * s, 3.5f + 0.1f * s, 2.0f}, Vec3(0.7f * s));
    EXPECT_EQ(ColorOf(made[2]), Gfx::Shade(leaf, 0.9f));
}

TEST_F(DrawOrderTest, BuildingWindowsLightRowByRow) {
    Color wall = Gfx::Hex("#4B4F6B");
    Pieces::Building(0, 4, 0, wall);
    auto windows = Scaled(Fresh(), 0.55f, 0.04f);
    ASSERT_EQ(windows.size(), 21u);  // seven rows of three
    for (Object* w : windows) {
        // Each window costs one draw, lit or not, and nothing else in the piece may draw before
        // the windows.
        bool lit = ref.Value() < 0.4f;
        EXPECT_EQ(ColorOf(w), lit ? Gfx::Hex("#FFD27A") : Gfx::Shade(wall, 0.6f));
    }
}

TEST_F(DrawOrderTest, SkylineDrawsTowerThenItsTenTries) {
    Pieces::RooftopDecor(0, 12);
    auto made = Fresh();
    std::vector<Object*> towers;  // of any width, all 4 deep
    for (Object* o : made)
        if (o->LocalScale().z == 4) towers.push_back(o);
    auto lights = WithColor(made, Gfx::Hex("#FFD27A"));
    size_t t = 0, w = 0;
    for (float x = 0; x < 12; x += R(3, 6), ++t) {
        float z = R(8, 34), h = R(8, 28), width = R(3, 6);
        Color c = LevelBuilder::Blend(Gfx::Hex("#252B45"), Gfx::Hex("#3A3556"), R(0, 1));
        ASSERT_LT(t, towers.size());
        // A tower reaches from -25 up to h - 1. With h = 8 it is 32 tall and centred at -9.
        ExpectAt(towers[t], {x, h / 2 - 13, z}, {width, h + 24, 4});
        EXPECT_EQ(ColorOf(towers[t]), c);
        for (int k = 0; k < 10; ++k) {
            // A failed try costs one draw and a lit window costs three, so the position must not
            // be drawn before this test. The windows sit 0.02 in front of the tower's face, which
            // is 2 from its centre.
            if (ref.Value() >= 0.55f) continue;
            float wx = R(-0.4f * width, 0.4f * width), wy = R(h - 25, h - 14);
            ASSERT_LT(w, lights.size());
            ExpectAt(lights[w++], {x + wx, wy, z - 2.02f}, {0.5f, 0.7f, 0.04f});
        }
    }
    EXPECT_EQ(t, towers.size());
    EXPECT_EQ(w, lights.size());
}

TEST_F(DrawOrderTest, ConesThenSandThenClouds) {
    Pieces::ConstructionDecor(0, 20);
    auto made = Fresh();
    auto cones = WithColor(made, Gfx::Hex("#FF7A1A"));
    auto sand = WithColor(made, Gfx::Hex("#D8B26E"));
    size_t c = 0, p = 0;
    for (float x = 0; x < 20; x += R(3, 7), ++c) {
        float z = R(2, 4);
        ASSERT_LT(c, cones.size());
        ExpectAt(cones[c], {x, 0.3f, z}, {0.35f, 0.3f, 0.35f});
        // This draw is made for each cone, and the three for the sand follow only when it is below
        // 0.4. The step to the next cone comes after them.
        if (ref.Value() < 0.4f) {
            float sz = R(5, 9), sw = R(3, 5), sh = R(1.5f, 2.5f);
            ASSERT_LT(p, sand.size());
            ExpectAt(sand[p++], {x + 1.5f, 0, sz}, {sw, sh, 3});
        }
    }
    EXPECT_EQ(c, cones.size());
    EXPECT_EQ(p, sand.size());
    // The clouds come after every cone: their first puff follows the cones' draws.
    std::vector<Object*> puffs;
    for (Object* o : WithColor(made, Color(1, 1, 1, 1)))
        if (o->Get<MeshRenderer>()->CastShadows == false) puffs.push_back(o);
    ASSERT_FALSE(puffs.empty());
    // The reference now stands where the last cone's step left it. Only the first puff is checked,
    // which is enough to show that no cloud was drawn earlier or in between.
    float y = R(16, 22), z = R(40, 60), s = R(1.5f, 2.2f);
    ExpectAt(puffs[0], {0, y, z}, {3 * s, 1.6f * s, 2 * s});
}

TEST_F(DrawOrderTest, SpaceRocksDrawPlaceSizeThenSpin) {
    Pieces::SpaceDecor(0, 30);
    std::vector<Spin*> spins;
    for (Object* o : Fresh())
        if (Spin* sp = o->Get<Spin>()) spins.push_back(sp);
    size_t i = 0;
    for (float x = 0; x < 30; x += R(6, 12), ++i) {
        // A rock takes eight draws and then one for the step. Each is stored on its own, in the
        // order the piece must use: place, size, spin.
        float y = R(-10, 14), z = R(8, 30);
        float sx = R(0.6f, 2), sy = R(0.5f, 1.6f), sz = R(0.6f, 2);
        float wx = R(-10, 10), wy = R(-15, 15), wz = R(-10, 10);
        ASSERT_LT(i, spins.size());
        ExpectAt(spins[i]->GetObject(), {x, y, z}, {sx, sy, sz});
        EXPECT_LT(glm::length(spins[i]->Speed - Vec3(wx, wy, wz)), 1e-4f);
    }
    EXPECT_EQ(i, spins.size());
}

}  // namespace
}  // namespace tw
