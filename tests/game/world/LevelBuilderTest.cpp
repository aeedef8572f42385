// Whole tracks built by the real builder on the real loop and physics world: determinism, where
// the athlete starts and finishes, what kills him, and the apparatus he meets.
#include "game/world/LevelBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/particles/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/MapInfo.h"
#include "game/fx/GameShaders.h"
#include "game/world/Bar.h"
#include "game/world/Gfx.h"
#include "game/world/Level.h"
#include "game/world/Mover.h"
#include "game/world/Spin.h"
#include "game/world/Surface.h"
#include "game/world/Swinger.h"
#include "game/world/Trampoline.h"
#include "tests/support/PhysicsFixture.h"
#include "tests/support/TreeDigest.h"

namespace tw {
namespace {

// Builds tracks through LevelBuilder and compares the resulting object tree and its motion with
// tables of expected numbers. Most loops run from Demo to the last track, build one level, gather
// its components by type, check them and unload it before the next build. The unloading matters
// because the current level and the list of bars are global, so a level left alive would leak into
// the next case. Tests that cast rays or follow moving bodies call Step first, since colliders
// join the physics world only then. Tests that match by position rely on components and children
// coming back in the order the layout creates them.
constexpr int TrackCount = 11;
// Being one below track 0, it lets a single loop from Demo up to TrackCount cover the demo and
// tracks 0 to 10, twelve builds in all.
constexpr int Demo = -1;  // stands for BuildDemo in the tables below

class LevelBuilderTest : public PhysicsFixture {
protected:
    void SetUp() override { RegisterGameShaders(); }

    // Demo has to be routed to BuildDemo here, because Build(-1) is an index outside the catalogue
    // and returns null.
    Level* BuildAny(int index) {
        return index == Demo ? LevelBuilder::BuildDemo() : LevelBuilder::Build(index);
    }

    // Destroys the root at once instead of at the end of the frame. A deferred destroy would leave
    // this level's bars in Bar::All while the next level is checked. The Level goes with its root,
    // so the pointer must not be used afterwards.
    void Unload(Level* l) { GetScene().DestroyImmediate(l->GetObject()); }

    // Gathers the components of one type from the level's whole subtree. The trampoline and motion
    // tests compare entry i with row i of their tables, so the order of the result matters as well
    // as its content.
    template <class T>
    static std::vector<T*> All(const Level* l) {
        std::vector<T*> out;
        l->GetObject()->GetAllInChildren<T>(out);
        return out;
    }

    static std::vector<Surface*> SurfacesOf(const Level* l, SurfaceKind kind) {
        std::vector<Surface*> out;
        for (Surface* s : All<Surface>(l))
            if (s->Kind == kind) out.push_back(s);
        return out;
    }

    /// The first surface straight below a point, or null.
    Surface* Below(Vec3 from, float* hitY = nullptr) {
        RaycastHit hit;
        // The ray reaches 40 units, and a miss returns null with hitY untouched. A collider
        // without a surface also gives null, but hitY has been written by then. The level must
        // have been stepped once, or there is nothing to hit.
        if (!Physics().Raycast(from, {0, -1, 0}, 40, hit)) return nullptr;
        if (hitY) *hitY = hit.Point.y;
        return Surface::Find(hit.HitCollider);
    }

    static std::string Name(int index) {
        return index == Demo ? "demo" : "track " + std::to_string(index);
    }
};

// World box of an unrotated solid.
struct Box {
    Vec3 lo, hi;
};
Box BoxOf(const Object* o) {
    // Takes the object for a unit cube centred on its position, so its world scale is its size. A
    // block at y -0.5 with height 1 gives lo.y -1 and hi.y 0. A rotated object would get wrong
    // corners.
    Vec3 half = o->LossyScale() * 0.5f;
    return {o->Position() - half, o->Position() + half};
}

TEST_F(LevelBuilderTest, EveryTrackBuildsTheSameTwice) {
    for (int index = Demo; index < TrackCount; ++index) {
        SCOPED_TRACE(Name(index));
        Level* first = BuildAny(index);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(Level::Current(), first);
        // Only the space rocks' orientations are meant to differ.
        DigestOptions opt{.SkipSpinningRotations = true};
        // The digest is taken before the unload, because the tree it describes is gone afterwards.
        // Building the second level only then also makes both builds start without another level
        // alive.
        std::string a = TreeDigest(first->GetObject(), opt);
        Unload(first);
        Level* second = BuildAny(index);
        std::string b = TreeDigest(second->GetObject(), opt);
        EXPECT_EQ(FirstDifference(a, b), "");
        // Two empty trees would have equal digests too, so this demands a root with more than 30
        // direct children.
        EXPECT_GT(second->GetObject()->Children().size(), 30u);
        Unload(second);
    }
}

TEST_F(LevelBuilderTest, BuildNamesTheLevelAndStartsAtTheCheckpoint) {
    for (int index = 0; index < TrackCount; ++index) {
        SCOPED_TRACE(Name(index));
        Level* l = LevelBuilder::Build(index);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->GetObject()->name, "Level_" + std::to_string(index));
        EXPECT_EQ(l->GetObject()->Parent(), nullptr);
        EXPECT_EQ(l->Index, index);
        // Compares addresses, not contents: the level must point into the catalogue itself instead
        // of holding a copy of its entry.
        EXPECT_EQ(l->Info, &MapInfo::All()[static_cast<size_t>(index)]);
        EXPECT_EQ(l->Checkpoint, l->Spawn);
        EXPECT_EQ(l->Spawn.z, 0.0f);
        EXPECT_FALSE(l->IsDemo);
        Unload(l);
    }
    Level* demo = LevelBuilder::BuildDemo();
    EXPECT_EQ(demo->GetObject()->name, "MenuDemo");
    EXPECT_TRUE(demo->IsDemo);
    // The demo has no catalogue entry of its own and borrows the first track's, so its accent
    // colour is track 0's.
    EXPECT_EQ(demo->Info, &MapInfo::All()[0]);
    EXPECT_EQ(demo->Spawn, Vec3(0, 0.6f, 0));
    EXPECT_EQ(demo->Checkpoint, demo->Spawn);
}

// Scenery and trim are only seen: whatever the athlete can touch says what it is.
TEST_F(LevelBuilderTest, EveryColliderHasASurface) {
    for (int index = Demo; index < TrackCount; ++index) {
        SCOPED_TRACE(Name(index));
        Level* l = BuildAny(index);
        auto colliders = All<Collider>(l);
        EXPECT_FALSE(colliders.empty());
        // Surface::Find also accepts a surface on an ancestor, so a collider on a child object
        // passes when its parent carries the surface.
        for (Collider* c : colliders)
            EXPECT_NE(Surface::Find(c), nullptr)
                << c->GetObject()->name << " at " << c->GetObject()->Position().x;
        Unload(l);
    }
}

TEST_F(LevelBuilderTest, AnIndexOutsideTheCatalogueBuildsNothing) {
    // The object count shows that a refused index leaves nothing behind, not even an empty root.
    // The two calls try the nearest bad values on either side, -1 and 11.
    size_t before = GetScene().ObjectCount();
    EXPECT_EQ(LevelBuilder::Build(-1), nullptr);
    EXPECT_EQ(LevelBuilder::Build(TrackCount), nullptr);
    EXPECT_EQ(GetScene().ObjectCount(), before);
}

// The feet start on top of a platform (the demo: on its trampoline bed), not in the air or
// inside a block; and KillY is the layout's.
TEST_F(LevelBuilderTest, TheAthleteStartsOnTheStartSurface) {
    // One row per build, with the feet position and the kill height exactly as the layout gives
    // them. Both are compared without tolerance, so the literals must match the layout's own.
    struct Case {
        int index;
        Vec3 spawn;
        float killY;
    };
    const Case cases[] = {
        {0, {0.5f, 1, 0}, -8}, {1, {0.5f, 1, 0}, -8},  {2, {0.5f, 2, 0}, -4},
        {3, {0.5f, 0, 0}, -6}, {4, {0.5f, 1, 0}, -8},  {5, {0.5f, 3, 0}, -3},
        {6, {0.5f, 5, 0}, -4}, {7, {0.5f, 0, 0}, -14}, {8, {0.5f, 0, 0}, -16},
        {9, {0.5f, 1, 0}, -5}, {10, {0.5f, 1, 0}, -8}, {Demo, {0, 0.6f, 0}, -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.index));
        Level* l = BuildAny(c.index);
        Step();  // the colliders join the physics world
        EXPECT_EQ(l->Spawn, c.spawn);
        EXPECT_EQ(l->KillY, c.killY);
        float y = 0;
        // The cast starts half a unit above the feet, so for a spawn at y 1 it runs down from 1.5
        // and has to meet the surface at 1. A higher hit would mean feet inside a block, a lower
        // one feet in the air.
        Surface* s = Below(l->Spawn + Vec3(0, 0.5f, 0), &y);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Kind, c.index == Demo ? SurfaceKind::Trampoline : SurfaceKind::Platform);
        EXPECT_NEAR(y, l->Spawn.y, 1e-3f);
        Unload(l);
    }
}

TEST_F(LevelBuilderTest, OnlyTheConstructionSiteHasDeadlyGround) {
    for (int index = Demo; index < TrackCount; ++index) {
        SCOPED_TRACE(Name(index));
        Level* l = BuildAny(index);
        auto ground = SurfacesOf(l, SurfaceKind::Ground);
        // Tracks 3, 7 and 8 have no ground surface at all. The demo does have one, although it is
        // not a playable track.
        bool noGround = index == 3 || index == 7 || index == 8;
        EXPECT_EQ(ground.empty(), noGround);
        EXPECT_EQ(l->GroundIsDeath, index == 5);
        // The ground's top is y = 0 and it is textured.
        for (Surface* g : ground) EXPECT_NEAR(BoxOf(g->GetObject()).hi.y, 0.0f, 1e-5f);
        auto water = SurfacesOf(l, SurfaceKind::Water);
        // On track 2 ground and water meet at x = 12: the ground block must end where the water
        // begins, so no gap opens between them. The water's top lies 0.2 below the ground's.
        if (index == 2) {
            ASSERT_EQ(water.size(), 1u);
            Box w = BoxOf(water[0]->GetObject());
            EXPECT_NEAR(w.lo.x, 12.0f, 1e-4f);
            EXPECT_NEAR(w.hi.y, -0.2f, 1e-5f);
            ASSERT_EQ(ground.size(), 1u);
            EXPECT_NEAR(BoxOf(ground[0]->GetObject()).hi.x, 12.0f, 1e-4f) << "sand up to the sea";
        } else {
            EXPECT_TRUE(water.empty());
        }
        Unload(l);
    }
}

TEST_F(LevelBuilderTest, GroundDustIsLighterGroundUnlessTheLayoutGivesOne) {
    Level* yard = LevelBuilder::Build(0);
    Color g = MapInfo::All()[0].GroundColor;
    auto ground = SurfacesOf(yard, SurfaceKind::Ground);
    ASSERT_EQ(ground.size(), 1u);
    // Track 0 stands for the layouts that give no dust colour. The expected value comes from the
    // same Lighten call, with 0.35 as the amount, so exact equality holds.
    EXPECT_EQ(ground[0]->DustColor, LevelBuilder::Lighten(g, 0.35f));
    Unload(yard);
    Level* winter = LevelBuilder::Build(4);
    ground = SurfacesOf(winter, SurfaceKind::Ground);
    ASSERT_EQ(ground.size(), 1u);
    // Track 4 gives its own dust colour, which has to win over the lightened ground colour.
    EXPECT_EQ(ground[0]->DustColor, Color(0.9f, 0.95f, 1, 1));
}

// One Finish surface per finished track, spanning the layout's finish block with a flag near
// its right end; the free mode and the menu have none.
TEST_F(LevelBuilderTest, TheFinishIsWhereTheLayoutPutsIt) {
    struct Case {
        int index;
        float x0, x1, top;
    };
    const Case cases[] = {
        {0, 19.8f, 24.5f, 1.2f}, {1, 27.5f, 32, 1.5f},  {2, 34, 39.5f, 1.4f}, {3, 29.5f, 35, 2.6f},
        {4, 32.8f, 37.5f, 1.5f}, {5, 32.5f, 37, 5},     {6, 30, 34, 5.5f},    {7, 39, 44.5f, 5},
        {8, 32, 38, 3},          {10, 10.5f, 15, 1.2f},
    };
    std::map<int, Case> byIndex;
    // Keyed by track so that a missing entry has a meaning: track 9 and the demo have no row and
    // are therefore expected to have no finish and no flag.
    for (const Case& c : cases) byIndex[c.index] = c;
    for (int index = Demo; index < TrackCount; ++index) {
        SCOPED_TRACE(Name(index));
        Level* l = BuildAny(index);
        auto finish = SurfacesOf(l, SurfaceKind::Finish);
        std::vector<Spin*> flags;
        for (Spin* s : All<Spin>(l))
            if (s->GetObject()->name == "Flag") flags.push_back(s);
        auto it = byIndex.find(index);
        if (it == byIndex.end()) {
            EXPECT_TRUE(finish.empty());
            EXPECT_TRUE(flags.empty());
            // This path leaves the iteration early, so it needs its own unload, or the level would
            // still be alive during the next build.
            Unload(l);
            continue;
        }
        const Case& c = it->second;
        ASSERT_EQ(finish.size(), 1u);
        Box b = BoxOf(finish[0]->GetObject());
        EXPECT_NEAR(b.lo.x, c.x0, 1e-4f);
        EXPECT_NEAR(b.hi.x, c.x1, 1e-4f);
        EXPECT_NEAR(b.hi.y, c.top, 1e-4f);
        ASSERT_EQ(flags.size(), 1u);
        Vec3 flag = flags[0]->GetObject()->Position();
        // The flag is placed relative to the block's right end and top. For track 0 that is x =
        // 24.5 - 0.7 = 23.8 and y = 1.2 + 2.25 = 3.45.
        EXPECT_NEAR(flag.x, c.x1 - 0.7f, 1e-4f);
        EXPECT_NEAR(flag.y, c.top + 2.25f, 1e-4f);
        EXPECT_EQ(flags[0]->Speed, Vec3(0, 25, 0));
        Unload(l);
    }
}

// The sky garden's super trampoline throws the athlete onto the middle island's near end; the
// island reaches 1.5 m back towards it, so that a flight a few frames off still lands and the
// feet of one that comes down at x 18 are not on the corner when he jumps off again.
TEST_F(LevelBuilderTest, TheSkyGardenIslandCatchesTheSuperTrampolinesFlight) {
    Level* l = LevelBuilder::Build(7);
    bool found = false;
    for (Surface* s : SurfacesOf(l, SurfaceKind::Platform)) {
        Box b = BoxOf(s->GetObject());
        // The island is recognised by the height of its top alone, and platforms at other heights
        // are skipped. A second platform topping out at 3.8 would be held to the same x range.
        if (std::abs(b.hi.y - 3.8f) > 1e-4f) continue;
        found = true;
        EXPECT_NEAR(b.lo.x, 17.0f, 1e-4f);
        EXPECT_NEAR(b.hi.x, 21.5f, 1e-4f);
    }
    // Without this the test would pass when no platform matched the height, because the checks in
    // the loop would never run.
    EXPECT_TRUE(found) << "no island at y 3.8";
    Unload(l);
}

TEST_F(LevelBuilderTest, AFallFromATrapezeLandsInTheCircusNet) {
    Level* l = LevelBuilder::Build(6);
    Step();
    std::vector<Trampoline*> nets;
    for (Trampoline* t : All<Trampoline>(l))
        if (t->IsNet) nets.push_back(t);
    // Asserted, not just expected, because the next line takes the first entry.
    ASSERT_EQ(nets.size(), 1u);
    Trampoline* net = nets[0];
    EXPECT_EQ(net->MinBounce, 6.0f);
    EXPECT_EQ(net->MaxBounce, 8.0f);
    EXPECT_EQ(net->Boost, 0.5f);
    EXPECT_EQ(net->Glow, LevelBuilder::MatBlack);
    auto* bed = net->GetObject()->FindChild("MatCollider")->Get<BoxCollider>();
    ASSERT_NE(bed, nullptr);
    // The bed has to lie under the whole act: 50 wide and centred on x = 17 it would span -8 to
    // 42, well past both trapezes and the fixed bar at 27.5.
    EXPECT_EQ(bed->Size(), Vec3(50, 0.2f, 2));
    EXPECT_NEAR(net->GetObject()->Position().x, 17.0f, 1e-5f);
    EXPECT_NEAR(net->GetObject()->Position().y, 0.8f, 1e-5f);

    int trapezes = 0;
    for (Bar* bar : Bar::All()) {
        // Only trapezes have a body in Rb. The track's fixed bar has none and is left out here.
        if (!bar->Rb) continue;
        ++trapezes;
        float y = 0;
        // Starts one unit below the grip and must meet the net before anything else. The first
        // trapeze is near the bottom of its arc after one step, at about 11.5 - 4.8 = 6.7, so its
        // ray starts near 5.7 and ends at 0.8.
        Surface* s = Below(bar->GetObject()->Position() + Vec3(0, -1, 0), &y);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Kind, SurfaceKind::Trampoline);
        ASSERT_TRUE(s->Tramp);
        EXPECT_TRUE(s->Tramp->IsNet);
        EXPECT_NEAR(y, 0.8f, 1e-3f);
    }
    // Also proves that the loop above did check something, since a level without trapezes would
    // pass it untested.
    EXPECT_EQ(trapezes, 2);
    // Between the pedestals too: nothing but the net below the athlete's path.
    Surface* gap = Below({8, 4, 0});
    ASSERT_NE(gap, nullptr);
    EXPECT_TRUE(gap->Tramp && gap->Tramp->IsNet);
}

TEST_F(LevelBuilderTest, OnlyTheTutorialHasATutorialTrampoline) {
    for (int index = Demo; index < TrackCount; ++index) {
        SCOPED_TRACE(Name(index));
        Level* l = BuildAny(index);
        std::vector<Trampoline*> pulling;
        for (Trampoline* t : All<Trampoline>(l))
            if (t->CenterPull) pulling.push_back(t);
        if (index == 10) {
            // Asserted because the lines below go through this reference, which is empty on the
            // other builds.
            ASSERT_TRUE(l->TutorialTramp);
            EXPECT_TRUE(l->TutorialTramp->CenterPull);
            EXPECT_NEAR(l->TutorialTramp->GetObject()->Position().x, 5.0f, 1e-5f);
            // The x at which the tutorial counts as finished lies inside that track's finish
            // block, which runs from 10.5 to 15. Other builds keep 0.
            EXPECT_EQ(l->TutorialFinishX, 12.2f);
        } else {
            EXPECT_FALSE(l->TutorialTramp);
            EXPECT_EQ(l->TutorialFinishX, 0.0f);
        }
        // Only the tutorial's and the demo's trampolines centre the athlete.
        EXPECT_EQ(pulling.size(), index == 10 || index == Demo ? 1u : 0u);
        Unload(l);
    }
}

TEST_F(LevelBuilderTest, BarsAndTrapezesAreListedAndOnlyTrapezesMove) {
    struct Case {
        int index, bars, trapezes;
    };
    const Case cases[] = {{0, 0, 0}, {1, 2, 0}, {2, 1, 0}, {3, 0, 0}, {4, 1, 0},  {5, 1, 0},
                          {6, 1, 2}, {7, 2, 0}, {8, 1, 0}, {9, 0, 0}, {10, 0, 0}, {Demo, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.index));
        Level* l = BuildAny(c.index);
        int bars = 0, trapezes = 0;
        // Bar::All covers every enabled bar and not just this level's, so the counts are right
        // only because the previous case was unloaded.
        for (Bar* b : Bar::All()) {
            Object* o = b->GetObject();
            if (b->Rb) {
                ++trapezes;
                EXPECT_EQ(o->name, "Trapeze");
                // The bar must refer to the body on its own object, the one the Swinger moves, or
                // the grip and the swinging body would come apart.
                EXPECT_EQ(b->Rb.Get(), o->Get<RigidBody>());
                EXPECT_TRUE(b->Rb->IsKinematic());
                EXPECT_NE(o->Get<Swinger>(), nullptr);
            } else {
                ++bars;
                EXPECT_EQ(o->name, "Bar");
                EXPECT_EQ(o->Get<RigidBody>(), nullptr);
            }
            EXPECT_EQ(o->Position().z, 0.0f) << "the grip line runs through z = 0";
            EXPECT_TRUE(o->GetAll<Collider>().empty()) << "bars are found, not touched";
        }
        EXPECT_EQ(bars, c.bars);
        EXPECT_EQ(trapezes, c.trapezes);
        Unload(l);
        // Destroying the root has to take its bars off the list at once. A bar left here would be
        // a dangling pointer and would be counted in the next case.
        EXPECT_TRUE(Bar::All().empty());
    }
}

// Movers carry their trampoline's bed collider along their axis; trapezes swing on a fixed
// rope length below their pivot.
TEST_F(LevelBuilderTest, MoversAndTrapezesMoveTheirBodiesOverTime) {
    struct Case {
        int index, movers, swingers;
    };
    const Case cases[] = {{2, 2, 0}, {5, 3, 0}, {6, 0, 2}, {7, 1, 0}, {8, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.index));
        Level* l = LevelBuilder::Build(c.index);
        auto movers = All<Mover>(l);
        auto swingers = All<Swinger>(l);
        ASSERT_EQ(static_cast<int>(movers.size()), c.movers);
        ASSERT_EQ(static_cast<int>(swingers.size()), c.swingers);
        // The first step puts the bodies into the physics world and onto their motion, so the
        // start positions below are taken from moving bodies and not from the build.
        Step();
        std::vector<Vec3> start;
        for (Mover* m : movers) start.push_back(m->Get<RigidBody>()->Position());
        std::vector<Vec3> swingStart;
        for (Swinger* s : swingers) swingStart.push_back(s->Get<RigidBody>()->Position());
        Step(40);
        for (size_t i = 0; i < movers.size(); ++i) {
            RigidBody* rb = movers[i]->Get<RigidBody>();
            Vec3 moved = rb->Position() - start[i];
            // Shows that the body moves at all. The single axis check below would also pass for a
            // mover that stood still.
            EXPECT_GT(glm::length(moved), 0.05f) << "mover " << i;
            // Along one axis only: x or y.
            EXPECT_LT(std::min(std::fabs(moved.x), std::fabs(moved.y)), 1e-4f);
            EXPECT_EQ(moved.z, 0.0f);
            // The bed's collider is part of the moving body, its top at the body's origin.
            RaycastHit hit;
            ASSERT_TRUE(Physics().Raycast(rb->Position() + Vec3(0, 1, 0), {0, -1, 0}, 3, hit));
            // The hit names the body that owns the collider. If the bed were a separate static
            // collider it would stay behind, and this would not be the mover's body.
            EXPECT_EQ(hit.HitBody, rb);
            EXPECT_NEAR(hit.Point.y, rb->Position().y, 1e-3f);
            Surface* s = Surface::Find(hit.HitCollider);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->Kind, SurfaceKind::Trampoline);
        }
        for (size_t i = 0; i < swingers.size(); ++i) {
            Vec3 p = swingers[i]->Get<RigidBody>()->Position();
            // A trapeze that hung still would also keep its rope length, so movement is checked
            // separately from the distance.
            EXPECT_GT(glm::length(p - swingStart[i]), 0.05f);
            // Both circus trapezes hang 4.8 below their pivots at x = 4.6 and 21.
            Vec3 pivot = i == 0 ? Vec3(4.6f, 11.5f, 0) : Vec3(21, 12.5f, 0);
            // The distance to the pivot stays 4.8 at any angle of the swing, so this needs no
            // knowledge of the time. The pivots are matched by index, which relies on the layout's
            // order.
            EXPECT_NEAR(glm::length(p - pivot), 4.8f, 1e-3f);
        }
        Unload(l);
    }
}

TEST_F(LevelBuilderTest, WinterIceIsSlipperyAndShared) {
    Level* l = LevelBuilder::Build(4);
    std::vector<Surface*> ice;
    for (Surface* s : All<Surface>(l))
        if (s->Ice) ice.push_back(s);
    ASSERT_EQ(ice.size(), 2u);
    auto mat = ice[0]->Get<Collider>()->Material();
    ASSERT_TRUE(mat);
    // Compares the material itself and not its values: equal friction in two separate materials
    // would fail.
    EXPECT_EQ(mat, ice[1]->Get<Collider>()->Material()) << "one material for all ice";
    EXPECT_EQ(mat, LevelBuilder::iceMat);
    EXPECT_EQ(mat->Name, "Ice");
    EXPECT_EQ(mat->DynamicFriction, 0.02f);
    EXPECT_EQ(mat->StaticFriction, 0.02f);
    EXPECT_EQ(mat->Bounciness, 0.0f);
    // Under Minimum the lower friction of the two touching materials counts, so ice at 0.02 stays
    // slippery against a material with, say, 0.6.
    EXPECT_EQ(mat->FrictionCombine, PhysicMaterialCombine::Minimum);
    EXPECT_EQ(ice[0]->Kind, SurfaceKind::Platform);
    EXPECT_EQ(ice[0]->DustColor, Color(1, 1, 1, 1));
    EXPECT_NEAR(BoxOf(ice[1]->GetObject()).hi.y, 3.0f, 1e-5f);
    // Another build keeps the same material.
    Unload(l);
    // The material has to outlive the level it was first used in. After the unload a second build
    // must hand out the same one again.
    l = LevelBuilder::Build(4);
    for (Surface* s : All<Surface>(l)) {
        if (s->Ice) {
            EXPECT_EQ(s->Get<Collider>()->Material(), mat);
        }
    }
}

// Floating motes by day, snow in winter, stars at night and in space; spotlights in the tent.
TEST_F(LevelBuilderTest, AmbientEffectsAndLightsFollowTheTrack) {
    struct Case {
        int index, emitters, lights;
    };
    const Case cases[] = {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 2, 0},  {5, 1, 0},
                          {6, 0, 3}, {7, 1, 0}, {8, 1, 0}, {9, 1, 0}, {10, 1, 0}, {Demo, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.index));
        Level* l = BuildAny(c.index);
        int emitters = 0;
        for (ParticleSystem* ps : All<ParticleSystem>(l)) {
            // Emitters hang directly under the level's root, so they disappear with it when it is
            // unloaded.
            EXPECT_EQ(ps->GetObject()->Parent(), l->GetObject());
            ++emitters;
        }
        EXPECT_EQ(emitters, c.emitters);
        auto lights = All<Light>(l);
        EXPECT_EQ(static_cast<int>(lights.size()), c.lights);
        for (Light* light : lights) {
            EXPECT_EQ(light->Type, LightType::Point);
            EXPECT_EQ(light->Range, 18.0f);
            EXPECT_EQ(light->GetObject()->name, "Spot");
        }
        Unload(l);
    }
}

Color ColorOf(const Object* o) {
    // An object without a renderer gives the clear colour, so scans over mixed children can
    // compare colours without testing for a renderer first. A renderer is expected to have a
    // material.
    auto* r = o->Get<MeshRenderer>();
    return r ? r->SharedMaterial()->GetColor() : Color::Clear();
}

// Every trampoline with its layout's numbers, in the order the layout places it: bed top,
// width, bounce range, push, legs and frame.
TEST_F(LevelBuilderTest, TrampolinesCarryTheirLayoutsNumbers) {
    // The accent differs from track to track and is known only once a level is built. The table
    // therefore names the kind of frame, which is turned into a colour further down.
    enum Frame { Accent, Black, Super };
    // Rows are filled in field order, and the last two may be left out. The first row of track 0
    // reads as bed top at x 4.8 and y 0.6, width 2.8, bounce 9 to 16, boost 2.5, push 0, with legs
    // and an accent frame.
    struct Tr {
        Vec3 at;
        float width, min, max, boost, push;
        bool legs = true;
        Frame frame = Accent;
    };
    struct Case {
        int index;
        std::vector<Tr> tramps;
    };
    const Case cases[] = {
        {0,
         {{{4.8f, 0.6f, 0}, 2.8f, 9, 16, 2.5f, 0},
          {{10.4f, 0.6f, 0}, 2.8f, 9, 16, 2.5f, 0},
          {{16, 0.6f, 0}, 2.8f, 9, 15, 2.5f, 0}}},
        {1,
         {{{4.8f, 0.6f, 0}, 2.8f, 9, 16, 2.5f, 0},
          {{10.4f, 0.6f, 0}, 2.8f, 10, 16, 2.5f, 0},
          {{19.6f, 0.6f, 0}, 2.8f, 9, 16, 2.5f, 0}}},
        {2,
         {{{4.8f, 0.6f, 0}, 2.8f, 9, 16, 2.5f, 0},
          {{10, 0.6f, 0}, 2.8f, 10, 16, 2.5f, 0},
          {{22, 0.45f, 0}, 2.6f, 9.5f, 16, 2.5f, 0, false},
          {{30.2f, 0.45f, 0}, 2.6f, 10, 17, 2.5f, 0.5f, false}}},
        {3,
         {{{5.4f, 0.2f, 0}, 2.8f, 9, 16, 2.5f, 0},
          {{11.4f, 0.9f, 0}, 2.8f, 9.5f, 16, 2.5f, 0},  // moved nearer: reachable
          {{23.8f, 0.6f, 0}, 2.8f, 11, 17, 2.5f, 1.5f}}},
        {4,
         {{{4.8f, 0.6f, 0}, 2.8f, 9, 16, 2.5f, 0},
          {{15.6f, 0.6f, 0}, 2.8f, 10, 16, 2.5f, 0},
          {{29.2f, 0.6f, 0}, 2.8f, 10, 16, 2.5f, 0}}},
        {5,
         {{{5.4f, 2.4f, 0}, 2.6f, 9, 15, 2.5f, 0, false},
          {{15.6f, 2.6f, 0}, 2.6f, 9.5f, 16, 2.5f, 0},
          {{23.6f, 2.6f, 0}, 2.6f, 10, 16, 2.5f, 0, false},
          {{28.6f, 3.2f, 0}, 2.6f, 10, 17, 2.5f, 0.5f, false}}},
        {6,
         {{{17, 0.8f, 0}, 50, 6, 8, 0.5f, 0, true, Black}, {{16, 3.2f, 0}, 2.6f, 10, 16, 2.5f, 0}}},
        {7,
         {{{5.1f, 0, 0}, 2.8f, 9, 16, 2.5f, 0},
          {{10.7f, -1.4f, 0}, 2.8f, 12, 21, 3.5f, 0, true, Super},
          {{23.5f, 1.6f, 0}, 2.6f, 10, 17, 2.5f, 2.5f, false},  // under the island's jump
          {{34, -0.8f, 0}, 2.8f, 12, 21, 3.5f, 1, true, Super}}},
        {8,
         {{{5, -0.5f, 0}, 2.6f, 5.5f, 9, 1.5f, 0},
          {{17.5f, 1, 0}, 2.6f, 6, 10, 1.5f, 0, false},
          {{27, 0, 0}, 2.6f, 6, 10, 1.5f, 0.5f}}},
        {9, {}},
        {10, {{{5, 0.6f, 0}, 3.4f, 9.5f, 15, 2.5f, 0}}},
        {Demo, {{{0, 0.6f, 0}, 3.4f, 10, 13.5f, 2.5f, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.index));
        Level* l = BuildAny(c.index);
        auto tramps = All<Trampoline>(l);
        // Asserted so that the loop below, which indexes the table with the level's own count,
        // cannot run past the end of the row.
        ASSERT_EQ(tramps.size(), c.tramps.size());
        for (size_t i = 0; i < tramps.size(); ++i) {
            SCOPED_TRACE(i);
            const Tr& want = c.tramps[i];
            Trampoline* t = tramps[i];
            Object* o = t->GetObject();
            EXPECT_LT(glm::length(o->Position() - want.at), 1e-5f);
            auto* bed = o->FindChild("MatCollider")->Get<BoxCollider>();
            EXPECT_NEAR(bed->Size().x, want.width, 1e-6f);
            EXPECT_EQ(t->MinBounce, want.min);
            EXPECT_EQ(t->MaxBounce, want.max);
            EXPECT_EQ(t->Boost, want.boost);
            EXPECT_EQ(t->Push, want.push);
            EXPECT_EQ(t->Restitution, 0.9f);
            // NaN marks a trampoline without a target. It is unequal even to itself, so isnan is
            // needed where a comparison would fail.
            EXPECT_TRUE(std::isnan(t->TargetX));
            EXPECT_EQ(t->TargetRise, 0.0f);
            // The black frame doubles as the mark of a net in this table. One row has it, the 50
            // wide bed of track 6.
            EXPECT_EQ(t->IsNet, want.frame == Black) << "only the circus net catches";
            Color frame = want.frame == Black   ? LevelBuilder::MatBlack
                          : want.frame == Super ? LevelBuilder::SuperTramp
                                                : l->Info->Accent;
            EXPECT_EQ(t->Glow, frame);
            // Legs and rails have no names to go by here and are told apart by colour and size. On
            // the net both are black, and only the height separates them: 0.3 for a leg, 0.16 for
            // a rail or cap.
            int legs = 0, rails = 0;
            for (Object* ch : o->Children()) {
                if (ColorOf(ch) == LevelBuilder::MatBlack &&
                    ch->LocalScale() == Vec3(0.08f, 0.3f, 0.08f))
                    ++legs;
                if (ColorOf(ch) == frame && ch->LocalScale().y == 0.16f) ++rails;
            }
            // Checks only whether there are legs. Their number is left open, while the rails below
            // must be exactly four.
            EXPECT_EQ(legs > 0, want.legs);
            EXPECT_EQ(rails, 4) << "two rails and two end caps in the frame colour";
        }
        Unload(l);
    }
}

// Each fixed bar at its layout's grip point, its posts reaching down to the given bottom in
// the given colour.
TEST_F(LevelBuilderTest, FixedBarsStandWhereTheLayoutPutsThem) {
    struct B {
        Vec3 grip;
        float postBottom;
        const char* colour;  // null: the track's accent
    };
    struct Case {
        int index;
        std::vector<B> bars;
    };
    const Case cases[] = {
        {1, {{{15.2f, 5.8f, 0}, 0, nullptr}, {{24.2f, 6.2f, 0}, 0, nullptr}}},
        {2, {{{26.2f, 6.4f, 0}, -1, "#B98A5A"}}},
        {4, {{{25.6f, 7, 0}, 0, "#9FD4FF"}}},
        {5, {{{19.8f, 8.2f, 0}, 0, "#D9A520"}}},
        {6, {{{27.5f, 8.2f, 0}, 0.8f, "#E8B64A"}}},
        {7, {{{15.6f, 7.5f, 0}, 4.5f, nullptr}, {{29.8f, 8.6f, 0}, 5.6f, nullptr}}},
        {8, {{{22, 8, 0}, 6.5f, nullptr}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.index));
        Level* l = BuildAny(c.index);
        std::vector<Bar*> fixed;
        // Trapezes are in the same list but have a body. Track 6 lists three bars, of which only
        // the one at x = 27.5 stays.
        for (Bar* b : Bar::All())
            if (!b->Rb) fixed.push_back(b);
        ASSERT_EQ(fixed.size(), c.bars.size());
        for (size_t i = 0; i < fixed.size(); ++i) {
            SCOPED_TRACE(i);
            const B& want = c.bars[i];
            Object* o = fixed[i]->GetObject();
            EXPECT_LT(glm::length(o->Position() - want.grip), 1e-5f);
            Color colour = want.colour ? Gfx::Hex(want.colour) : l->Info->Accent;
            int posts = 0;
            for (Object* ch : o->Children()) {
                // Posts are recognised by standing exactly 0.9 to either side of the grip line in
                // z, and other children of the bar are passed over. The count after the loop makes
                // sure that both were found.
                if (std::fabs(ch->LocalPosition().z) != 0.9f) continue;  // the posts
                ++posts;
                EXPECT_EQ(ColorOf(ch), colour);
                Box b = BoxOf(ch);
                // The post runs from the given bottom up to the grip. Track 7 has no ground, so
                // the posts of its first bar end at 4.5 and reach up to 7.5, a height of 3.
                EXPECT_NEAR(b.lo.y, want.postBottom, 1e-4f);
                EXPECT_NEAR(b.hi.y, want.grip.y, 1e-4f);
            }
            EXPECT_EQ(posts, 2);
        }
        Unload(l);
    }
}

// Movers and trapezes move by their layout's Init arguments: the body is where the motion law
// puts it at the physics clock, at two different times.
TEST_F(LevelBuilderTest, MoversAndTrapezesFollowTheirLayoutsMotion) {
    // A mover swings about origin by amp times a sine, so amp is the largest offset to one side
    // and not the whole travel. Phase is in radians and is added to the angle.
    struct M {
        Vec3 origin, amp;
        float period, phase;
        Color attachment;  // of a piece the attachment hangs on the carrier
    };
    // Here amp is the largest angle of the rope in degrees, while phase is in radians as for
    // movers. Len is the distance from pivot to body.
    struct S {
        Vec3 pivot;
        float len, amp, period, phase;
    };
    struct Case {
        int index;
        std::vector<M> movers;
        std::vector<S> swingers;
    };
    const Case cases[] = {
        {2,
         {{{22, 0.45f, 0}, {0, 0.25f, 0}, 2.4f, 0, Gfx::Hex("#FF5A5F")},
          {{30.2f, 0.45f, 0}, {0, 0.3f, 0}, 2.1f, 1.3f, Gfx::Hex("#FF5A5F")}},
         {}},
        {5,
         {{{5.4f, 2.4f, 0}, {0.9f, 0, 0}, 3.2f, 0, Gfx::Hex("#D9A520")},
          {{23.6f, 2.6f, 0}, {0, 1, 0}, 2.6f, 1, Gfx::Hex("#D9A520")},
          {{28.6f, 3.2f, 0}, {1.3f, 0, 0}, 3.6f, 2, Gfx::Hex("#D9A520")}},
         {}},
        {6, {}, {{{4.6f, 11.5f, 0}, 4.8f, 30, 4.0f, 0}, {{21, 12.5f, 0}, 4.8f, 35, 3.6f, 1}}},
        {7, {{{23.5f, 1.6f, 0}, {0, 0.9f, 0}, 3, 0, Gfx::Hex("#FF6B8A")}}, {}},
        {8, {{{17.5f, 1, 0}, {1.2f, 0, 0}, 4, 0, LevelBuilder::Metal}}, {}},  // thruster nozzles
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.index));
        Level* l = LevelBuilder::Build(c.index);
        auto movers = All<Mover>(l);
        auto swingers = All<Swinger>(l);
        ASSERT_EQ(movers.size(), c.movers.size());
        ASSERT_EQ(swingers.size(), c.swingers.size());
        for (size_t i = 0; i < movers.size(); ++i) {
            const M& want = c.movers[i];
            Object* o = movers[i]->GetObject();
            EXPECT_EQ(o->name, "Mover");
            // Has to come before the first step. The second mover of track 2 has phase 1.3, which
            // puts it about 0.3 * sin(1.3) = 0.29 above its origin once it moves.
            EXPECT_LT(glm::length(o->Position() - want.origin), 1e-5f) << "built at its origin";
            EXPECT_EQ(movers[i]->Period(), want.period);
            bool attached = false;
            for (Object* ch : o->Children()) attached |= ColorOf(ch) == want.attachment;
            EXPECT_TRUE(attached) << "mover " << i;
        }
        // The second round adds 23 steps to the first, so the two checks fall 1 and 24 steps after
        // the build. A wrong period or phase could match at one time by chance, but hardly at
        // both.
        for (int steps : {1, 23}) {
            Step(steps);
            // The motion follows the global physics clock, not the time since the build, so time
            // run by earlier cases counts too. Reading the clock keeps the expected values right
            // whatever ran before.
            double t = Time::FixedTime;
            for (size_t i = 0; i < movers.size(); ++i) {
                const M& want = c.movers[i];
                // For track 8, with period 4 and phase 0, the sine is 1 at t = 1, so the mover
                // stands at its far end, x = 17.5 + 1.2 = 18.7.
                float s = static_cast<float>(std::sin(t * 2 * Pi / want.period + want.phase));
                Vec3 p = movers[i]->Get<RigidBody>()->Position();
                EXPECT_LT(glm::length(p - (want.origin + want.amp * s)), 1e-4f)
                    << "mover " << i << " at " << t;
            }
            for (size_t i = 0; i < swingers.size(); ++i) {
                const S& want = c.swingers[i];
                float a = want.amp * Deg2Rad *
                          static_cast<float>(std::sin(t * 2 * Pi / want.period + want.phase));
                RigidBody* rb = swingers[i]->Get<RigidBody>();
                // At angle 0 the body hangs straight below the pivot. The first trapeze reaches 30
                // degrees at t = 1, which puts it at x = 4.6 + 4.8 * 0.5 = 7.0 and y = 11.5 - 4.8
                // * 0.866 = 7.34.
                Vec3 p = want.pivot + want.len * Vec3(std::sin(a), -std::cos(a), 0);
                EXPECT_LT(glm::length(rb->Position() - p), 1e-4f) << "trapeze " << i << " at " << t;
                // The body turns with its rope about z, by the same angle. The difference between
                // the two rotations is compared in degrees.
                EXPECT_NEAR(Angle(rb->Rotation(), AngleAxis(a * Rad2Deg, {0, 0, 1})), 0.0f, 0.01f);
            }
        }
        Unload(l);
    }
}

// The whole build draws from one generator seeded per track; the first random piece of a
// track shows the seed (and that nothing drew before it).
TEST_F(LevelBuilderTest, EachBuildDrawsFromItsOwnSeed) {
    // Track 0 and the demo: the first draw places the first backyard tree at x0 + R(0, 4).
    for (auto [index, seed, x0] : {std::tuple{0, 7919, -40.0f}, std::tuple{Demo, 3, -40.0f},
                                   std::tuple{10, 11 * 7919, -40.0f}}) {
        SCOPED_TRACE(Name(index));
        Level* l = BuildAny(index);
        // Repeats the build's draws with a second generator. The seed is 7919 times the index plus
        // one, so track 0 has 7919 and track 10 has 11 * 7919, while the demo has 3.
        LevelBuilder::Rng reference(static_cast<uint64_t>(seed));
        float x = x0 + 4 * reference.Value();
        // The search stops at the first child in the trunk colour, because later ones come from
        // later draws. It relies on the root keeping its children in the order they were made.
        bool found = false;
        for (Object* o : l->GetObject()->Children())
            if (ColorOf(o) == Gfx::Hex("#7A5232")) {
                EXPECT_NEAR(o->Position().x, x, 1e-4f);
                found = true;
                break;
            }
        EXPECT_TRUE(found);
        Unload(l);
    }
    // Track 2: the first foam fleck at x = 12, z drawn before its length.
    {
        Level* l = LevelBuilder::Build(2);
        LevelBuilder::Rng reference(3 * 7919);
        // The two draws must stay in this order, z first and then length, as each call advances
        // the generator. Z falls between -0.5 and 30, the length between 0.6 and 1.6.
        float z = -0.5f + 30.5f * reference.Value();
        float length = 0.6f + 1.0f * reference.Value();
        Object* foam = nullptr;
        for (Object* o : l->GetObject()->Children())
            if (ColorOf(o) == Gfx::Hex("#BFE9FF")) {
                foam = o;
                break;
            }
        ASSERT_NE(foam, nullptr);
        EXPECT_NEAR(foam->Position().x, 12.0f, 1e-5f);
        EXPECT_NEAR(foam->Position().z, z, 1e-4f);
        EXPECT_NEAR(foam->LocalScale().x, length, 1e-5f);
        Unload(l);
    }
}

}  // namespace
}  // namespace tw
