// The registries kept by the world's components: the current level, the list of bars, and the
// surface lookup.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/world/Bar.h"
#include "game/world/Level.h"
#include "game/world/Surface.h"

namespace tw {
namespace {

// Checks that the lookups shared by the world's components follow components as they are enabled,
// disabled and destroyed. Levels and bars enter a global registry when enabled and leave it when
// disabled, so each test that fills one uses a local Scene whose end must empty it again for the
// next. The surface lookup keeps no list and climbs the object tree from a collider.
TEST(LevelTest, CurrentIsTheLastEnabledLevel) {
    Scene scene;
    EXPECT_EQ(Level::Current(), nullptr);
    Object* a = scene.Create("Level_0");
    Level* first = a->Add<Level>();
    EXPECT_EQ(first->KillY, -8.0f);
    Object* b = scene.Create("Level_1");
    Level* second = b->Add<Level>();
    EXPECT_EQ(Level::Current(), second);
    a->SetActive(false);  // not current: nothing changes
    EXPECT_EQ(Level::Current(), second);
    b->SetActive(false);
    EXPECT_EQ(Level::Current(), nullptr);
    a->SetActive(true);
    EXPECT_EQ(Level::Current(), first);
    scene.DestroyImmediate(a);  // destroying the root disables it
    EXPECT_EQ(Level::Current(), nullptr);
}

TEST(BarTest, AllListsEnabledBarsInOrder) {
    Scene scene;
    ASSERT_TRUE(Bar::All().empty());
    Bar* a = scene.Create("Bar")->Add<Bar>();
    Bar* b = scene.Create("Bar")->Add<Bar>();
    Bar* c = scene.Create("Bar")->Add<Bar>();
    EXPECT_EQ(Bar::All(), (std::vector<Bar*>{a, b, c}));
    // Disabling one bar closes the gap without disturbing the order of the others.
    b->SetEnabled(false);
    EXPECT_EQ(Bar::All(), (std::vector<Bar*>{a, c}));
    b->SetEnabled(true);  // back at the end
    EXPECT_EQ(Bar::All(), (std::vector<Bar*>{a, c, b}));
    EXPECT_FALSE(a->Rb);
    Object* track = scene.Create("Track");
    a->GetObject()->SetParent(track);
    scene.Destroy(track);  // deferred: still listed until the end of the frame
    EXPECT_EQ(Bar::All().size(), 3u);
    scene.FlushDestroyed();
    EXPECT_EQ(Bar::All(), (std::vector<Bar*>{c, b}));
    // Tearing the scene down empties the list.
}

TEST(BarTest, ListIsEmptyAfterASceneIsGone) {
    // Creates nothing itself, so a bar found here would have been left by the scene of an earlier
    // test.
    EXPECT_TRUE(Bar::All().empty());
}

TEST(SurfaceTest, FoundOnTheObjectElseTheNearestAncestor) {
    Scene scene;
    Object* tramp = scene.Create("Trampoline");
    auto* outer = tramp->Add<Surface>();
    Object* mat = scene.Create("MatCollider", tramp);
    auto* bed = mat->Add<Surface>();
    bed->Kind = SurfaceKind::Trampoline;
    auto* bedCollider = mat->Add<BoxCollider>();
    Object* leg = scene.Create("Leg", tramp);
    Object* foot = scene.Create("Foot", leg);
    auto* footCollider = foot->Add<BoxCollider>();
    Object* loose = scene.Create("Rock");
    auto* rock = loose->Add<BoxCollider>();
    // The bed has its own surface, which wins over the one on its parent. Foot and Leg have none,
    // so the next lookup climbs two levels to the trampoline.
    EXPECT_EQ(Surface::Find(bedCollider), bed);
    EXPECT_EQ(Surface::Find(footCollider), outer);
    EXPECT_EQ(Surface::Find(rock), nullptr);
    EXPECT_EQ(Surface::Find(static_cast<Collider*>(nullptr)), nullptr);
    EXPECT_EQ(outer->Kind, SurfaceKind::Ground);
    EXPECT_EQ(outer->DustColor, Color(0.8f, 0.75f, 0.65f, 1.0f));
    EXPECT_EQ(static_cast<int>(SurfaceKind::Water), 4);
}

}  // namespace
}  // namespace tw
