// The catalogue's tracks and the menu's demo track. Each layout places its pieces left to
// right from a start platform near x = 0 to the finish and ends with its scenery; the order of
// the calls fixes the order of the random draws.
#include <iterator>
#include <string>

#include "engine/scene/Scene.h"
#include "game/core/MapInfo.h"
#include "game/fx/Fx.h"
#include "game/world/FreeRunner.h"
#include "game/world/Gfx.h"
#include "game/world/Level.h"
#include "game/world/LevelBuilder.h"
#include "game/world/Trampoline.h"

namespace tw {

Level* LevelBuilder::Build(int index) {
    static void (*const layouts[])() = {
        Backyard, Gym,       Beach,        Rooftops, Winter,       Construction,
        Circus,   SkyGarden, SpaceStation, FreePark, TutorialYard,
    };
    constexpr int count = static_cast<int>(std::size(layouts));
    static_assert(count == 11, "one layout per catalogue entry");
    if (index < 0 || index >= count || !Scene::Current()) return nullptr;
    Begin(index, "Level_" + std::to_string(index), index * 7919 + 7919);
    layouts[index]();
    level->Checkpoint = level->Spawn;
    if (!info->Night && !info->Space)  // motes float in daylight only
        Fx::Ambient(root, {20, 4, 2}, {90, 8, 6}, Color(1, 1, 0.9f, 0.35f), 12, 0.07f, 0.1f,
                    -0.005f, 12);
    return level;
}

Level* LevelBuilder::BuildDemo() {
    if (!Scene::Current()) return nullptr;
    Begin(0, "MenuDemo", 3);
    level->IsDemo = true;
    Ground(-50, 50, info->GroundColor);
    // Centring keeps the demo athlete bouncing over the one trampoline.
    Tramp(0, 0.6f, 3.4f, 10, 13.5f, 2.5f, 0)->CenterPull = true;
    level->Spawn = {0, 0.6f, 0};
    level->Checkpoint = level->Spawn;
    BackyardDecor(-40, 40, true);
    return level;
}

void LevelBuilder::Backyard() {
    Color wood = Gfx::Hex("#A9744A");
    level->KillY = -8;
    Ground(-50, 70, info->GroundColor);
    Platform(-2.5f, 1.5f, 1, wood);
    level->Spawn = {0.5f, 1, 0};
    Tramp(4.8f, 0.6f, 2.8f, 9, 16, 2.5f, 0);
    Tramp(10.4f, 0.6f, 2.8f, 9, 16, 2.5f, 0);
    Tramp(16, 0.6f, 2.8f, 9, 15, 2.5f, 0);
    Finish(19.8f, 24.5f, 1.2f, wood, 0);
    BackyardDecor(-40, 60, true);
}

void LevelBuilder::Gym() {
    Color blue = Gfx::Hex("#3D6FB6"), a = info->Accent;
    level->KillY = -8;
    Ground(-50, 70, info->GroundColor);
    Platform(-2.5f, 1.5f, 1, blue);
    level->Spawn = {0.5f, 1, 0};
    Tramp(4.8f, 0.6f, 2.8f, 9, 16, 2.5f, 0);
    Tramp(10.4f, 0.6f, 2.8f, 10, 16, 2.5f, 0);
    BarAt(15.2f, 5.8f, 0, a);
    Tramp(19.6f, 0.6f, 2.8f, 9, 16, 2.5f, 0);
    BarAt(24.2f, 6.2f, 0, a);
    Finish(27.5f, 32, 1.5f, blue, 0);
    GymDecor(-40, 60);
}

void LevelBuilder::Beach() {
    Color wood = Gfx::Hex("#B98A5A"), coral = Gfx::Hex("#FF5A5F");
    level->KillY = -4;
    Ground(-50, 12, info->GroundColor);
    Water(12, 90, -0.2f);
    Platform(-2.5f, 1.5f, 2, coral, 1.7f);  // a raised start
    Posts(-2.3f, 1.3f, 1.7f, 0, White);
    level->Spawn = {0.5f, 2, 0};
    Tramp(4.8f, 0.6f, 2.8f, 9, 16, 2.5f, 0);
    Tramp(10, 0.6f, 2.8f, 10, 16, 2.5f, 0);
    Pier(14.5f, 18, 1.2f, wood, SurfaceKind::Platform);
    Object* m1 = MoverRoot({22, 0.45f, 0}, {0, 0.25f, 0}, 2.4f, 0);
    Tramp(0, 0, 2.6f, 9.5f, 16, 2.5f, 0, m1, false);
    Buoy(m1);
    BarAt(26.2f, 6.4f, -1, wood);
    Object* m2 = MoverRoot({30.2f, 0.45f, 0}, {0, 0.3f, 0}, 2.1f, 1.3f);
    Tramp(0, 0, 2.6f, 10, 17, 2.5f, 0.5f, m2, false);
    Buoy(m2);
    Pier(34, 39.5f, 1.4f, wood, SurfaceKind::Finish);  // a finish pier without the chequers
    FinishFlag(39.5f, 1.4f);
    BeachDecor(-40, 80);
}

void LevelBuilder::Rooftops() {
    Color c0 = Gfx::Hex("#4B4F6B"), c1 = Gfx::Hex("#5B4A5E"), c2 = Gfx::Hex("#3F566B"),
          c3 = Gfx::Hex("#56506A");
    level->KillY = -6;  // no ground: the gaps between the buildings are open
    Building(-4, 1.5f, 0, c0);
    level->Spawn = {0.5f, 0, 0};
    Building(3.2f, 8.2f, -0.4f, c1);
    Tramp(5.4f, 0.2f, 2.8f, 9, 16, 2.5f, 0);  // standing on the second roof
    Building(9.8f, 13.8f, 0.3f, c2);
    // 0.4 m nearer than first laid out: from the first bed only a double somersault held
    // almost to the landing reached this one, and then only its rim.
    Tramp(11.4f, 0.9f, 2.8f, 9.5f, 16, 2.5f, 0);
    Building(16, 19, 1.8f, c3);
    Building(21.5f, 26, 0, c0);
    Tramp(23.8f, 0.6f, 2.8f, 11, 17, 2.5f, 1.5f);
    Finish(29.5f, 35, 2.6f, c1, -25);  // a tower-high finish block
    RooftopDecor(-40, 70);
    Starfield(15, 60);
}

void LevelBuilder::Winter() {
    Color brown = Gfx::Hex("#8A5A3B");
    level->KillY = -8;
    Ground(-50, 70, info->GroundColor, false, Color(0.9f, 0.95f, 1, 1));
    Platform(-2.5f, 1.5f, 1, brown);
    level->Spawn = {0.5f, 1, 0};
    Tramp(4.8f, 0.6f, 2.8f, 9, 16, 2.5f, 0);
    IcePlatform(8.6f, 12.2f, 2.2f);
    Tramp(15.6f, 0.6f, 2.8f, 10, 16, 2.5f, 0);
    IcePlatform(19.4f, 22, 3);
    BarAt(25.6f, 7, 0, Gfx::Hex("#9FD4FF"));
    Tramp(29.2f, 0.6f, 2.8f, 10, 16, 2.5f, 0);
    Finish(32.8f, 37.5f, 1.5f, Gfx::Hex("#CFE8FF"), 0);
    WinterDecor(-40, 70);
    // Snow falls steadily from above the view to below the ground in its life, so it is seen
    // all the way down; falling under gravity from rest it spent most of its life far below.
    Fx::Ambient(root, {15, 17, 6}, {90, 1, 30}, Color(1, 1, 1, 0.9f), 85, 0.14f, 1.4f, 0, 17,
                Vec3(0, -1, 0));
}

void LevelBuilder::Construction() {
    Color yellow = Gfx::Hex("#D9A520");
    level->KillY = -3;
    Ground(-50, 80, info->GroundColor, true);  // touching the ground is a crash
    Scaffold(-2.5f, 1.5f, 3, yellow);
    level->Spawn = {0.5f, 3, 0};
    Object* m1 = MoverRoot({5.4f, 2.4f, 0}, {0.9f, 0, 0}, 3.2f, 0);
    Tramp(0, 0, 2.6f, 9, 15, 2.5f, 0, m1, false);
    Cable(m1, 12);
    Beam(9.5f, 12.5f, 4.2f, yellow);
    Tramp(15.6f, 2.6f, 2.6f, 9.5f, 16, 2.5f, 0);
    Posts(14.5f, 16.7f, 2, 0, yellow);  // the raised trampoline stands on posts
    BarAt(19.8f, 8.2f, 0, yellow);
    Object* m2 = MoverRoot({23.6f, 2.6f, 0}, {0, 1, 0}, 2.6f, 1);
    Tramp(0, 0, 2.6f, 10, 16, 2.5f, 0, m2, false);
    Cable(m2, 12);
    Object* m3 = MoverRoot({28.6f, 3.2f, 0}, {1.3f, 0, 0}, 3.6f, 2);
    Tramp(0, 0, 2.6f, 10, 17, 2.5f, 0.5f, m3, false);
    Cable(m3, 12);
    Finish(32.5f, 37, 5, yellow, 0);
    ConstructionDecor(-40, 70);
}

void LevelBuilder::Circus() {
    Color red = Gfx::Hex("#C8262B"), gold = Gfx::Hex("#E8B64A");
    level->KillY = -4;
    Ground(-50, 80, info->GroundColor);
    // The safety net spans x = -8 .. 42 at height 0.8.
    Tramp(17, 0.8f, 50, 6, 8, 0.5f, 0, nullptr, true, MatBlack)->IsNet = true;
    Pedestal(-2.5f, 1.5f, 5, red, gold, SurfaceKind::Platform);
    level->Spawn = {0.5f, 5, 0};
    // Swung faster than its rope would swing it, the trapeze flung the athlete so hard that
    // letting go 30 ms late missed the pedestal; at this pace the release has a fifth of a
    // second.
    SwingBar(4.6f, 11.5f, 4.8f, 30, 4.0f, 0);
    Pedestal(10, 12.5f, 5.5f, red, gold, SurfaceKind::Platform);
    Platform(14.6f, 17.4f, 2.6f, red, 0.85f);
    Tramp(16, 3.2f, 2.6f, 10, 16, 2.5f, 0);
    SwingBar(21, 12.5f, 4.8f, 35, 3.6f, 1);
    // Far enough from the second trapeze that the flight to it outlasts the grab cooldown, and
    // near enough to the finish that a pumped swing carries the athlete onto its middle.
    BarAt(27.5f, 8.2f, 0.8f, gold);
    Pedestal(30, 34, 5.5f, red, gold, SurfaceKind::Finish);
    FinishFlag(34, 5.5f);
    CircusDecor(-30, 60);
}

void LevelBuilder::SkyGarden() {
    Color a = info->Accent;
    level->KillY = -14;  // floating islands, no ground
    Island(-3, 1.5f, 0, SurfaceKind::Platform);
    level->Spawn = {0.5f, 0, 0};
    Island(3.2f, 7, -0.6f);
    Tramp(5.1f, 0, 2.8f, 9, 16, 2.5f, 0);
    Island(9.2f, 12.2f, -2);
    Tramp(10.7f, -1.4f, 2.8f, 12, 21, 3.5f, 0, nullptr, true, SuperTramp);
    BarAt(15.6f, 7.5f, 4.5f, a);
    // The island reaches back past where the super trampoline's flight comes down (x 18 to 19),
    // with room behind the feet: from its corner the next jump catches the edge and falls short.
    Island(17, 21.5f, 3.8f);
    // The balloon trampoline hangs where a plain jump off the island comes down (x 22.5 to 24),
    // and throws forward: an upright bounce keeps only three quarters of the arrival speed,
    // which without the push drops the athlete 3 m short of the second super trampoline.
    Object* m1 = MoverRoot({23.5f, 1.6f, 0}, {0, 0.9f, 0}, 3, 0);
    Tramp(0, 0, 2.6f, 10, 17, 2.5f, 2.5f, m1, false);
    Balloons(m1);
    BarAt(29.8f, 8.6f, 5.6f, a);
    Island(32.5f, 35.5f, -1.4f);
    Tramp(34, -0.8f, 2.8f, 12, 21, 3.5f, 1, nullptr, true, SuperTramp);
    Finish(39, 44.5f, 5, Gfx::Hex("#8B6B4A"), 3.8f, true);  // a finish island
    SkyDecor(-40, 80);
}

void LevelBuilder::SpaceStation() {
    Color hull = Gfx::Hex("#B8BCC8"), rock = Gfx::Hex("#7A7570");
    level->KillY = -16;  // no ground
    level->Spawn = {0.5f, 0, 0};
    Station(-3, 1.5f, 0, hull);
    Station(3.5f, 6.5f, -1.1f, hull);
    Tramp(5, -0.5f, 2.6f, 5.5f, 9, 1.5f, 0);
    Asteroid(7.6f, 10.6f, 2, rock);
    Object* m1 = MoverRoot({17.5f, 1, 0}, {1.2f, 0, 0}, 4, 0);
    Tramp(0, 0, 2.6f, 6, 10, 1.5f, 0, m1, false);
    Thrusters(m1);
    BarAt(22, 8, 6.5f, info->Accent);
    Station(25.5f, 28.5f, -0.6f, hull);
    Tramp(27, 0, 2.6f, 6, 10, 1.5f, 0.5f);
    Finish(32, 38, 3, hull, 2);
    SpaceDecor(-40, 80);
}

void LevelBuilder::TutorialYard() {
    Color wood = Gfx::Hex("#A9744A");
    level->KillY = -8;
    Ground(-50, 60, info->GroundColor);
    Platform(-2.5f, 1.5f, 1, wood);
    level->Spawn = {0.5f, 1, 0};
    // The tutorial centres the athlete here first, then aims him at the finish.
    Trampoline* t = Tramp(5, 0.6f, 3.4f, 9.5f, 15, 2.5f, 0);
    t->CenterPull = true;
    level->TutorialTramp = t;
    Finish(10.5f, 15, 1.2f, wood, 0);
    level->TutorialFinishX = 12.2f;
    BackyardDecor(-40, 50, true);
}

void LevelBuilder::FreePark() {
    Color wood = Gfx::Hex("#A9744A");
    level->KillY = -5;
    Ground(-60, 2, info->GroundColor);
    Platform(-2.5f, 1.5f, 1, wood);
    level->Spawn = {0.5f, 1, 0};
    BackyardDecor(-50, 2, true);
    // The course to the right is streamed as the athlete advances.
    root->Add<FreeRunner>();
}

}  // namespace tw
