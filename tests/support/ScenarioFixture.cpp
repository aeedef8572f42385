/*
 * Runs the game for scenario tests without a window. The constructor puts a GameManager into the
 * loop's scene; a test then makes a level, Start hands it to the manager and spawns the athlete,
 * and Step advances the frames. The building helpers hang their pieces under the current `level`,
 * so NewLevel or Track has to come before them and before Start. Run, RunUntil and RunUntilDone
 * all advance through Step, so scripts, one-frame presses and EachFrame act alike in each. What
 * the athlete does comes back through event subscriptions that fill Popups, Tricks and Bounces.
 */
#include "tests/support/ScenarioFixture.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/Primitive.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/core/GameInput.h"
#include "game/core/MapInfo.h"
#include "game/net/RemoteConfig.h"
#include "game/progress/ScoreSystem.h"
#include "game/progress/Skins.h"
#include "game/run/GameManager.h"
#include "game/world/Bar.h"
#include "game/world/Gfx.h"
#include "game/world/Level.h"
#include "game/world/Surface.h"
#include "game/world/Swinger.h"
#include "game/world/Trampoline.h"
#if __has_include("game/world/LevelBuilder.h")
#include "game/world/LevelBuilder.h"
// Set at compile time by the header's presence. With it Track hands over to LevelBuilder, and the
// hand-built switch is not compiled at all.
#define TW_HAS_LEVEL_BUILDER 1
#endif

namespace tw {

namespace {
constexpr Color Wood{0.66f, 0.45f, 0.29f, 1.0f};
constexpr Color Black{0.1f, 0.1f, 0.13f, 1.0f};
}  // namespace

ScenarioFixture::ScenarioFixture() {
    // Nothing leaves the machine: the remote document is asked of a closed local port.
    RemoteConfig::SetServerUrl("https://127.0.0.1:9");
    // The controls are static state, so they are cleared here and again in the destructor to keep
    // one test's held buttons out of the next.
    GameInput::Reset();
    root = loop.GetScene().Create("Tumblewick");
    manager = root->Add<GameManager>();
    popupToken = manager->Score.Popup.Add(
        [this](const std::string& text, Color) { Popups.push_back(text); });
    // TrickDone and Bounced are static and outlive the fixture, while the lambdas capture `this`.
    // The tokens are kept so that the destructor can unsubscribe; otherwise a later test's trick
    // would write into a dead fixture.
    trickToken =
        PlayerController::TrickDone.Add([this](const TrickResult& t) { Tricks.push_back(t.Name); });
    bounceToken = PlayerController::Bounced.Add([this](bool b) { Bounces.push_back(b); });
}

ScenarioFixture::~ScenarioFixture() {
    PlayerController::TrickDone.Remove(trickToken);
    PlayerController::Bounced.Remove(bounceToken);
    // A test may have destroyed the game manager itself.
    if (manager && GameManager::I == manager) manager->Score.Popup.Remove(popupToken);
    GameInput::Reset();
}

// Does nothing when the manager has no level, so Track and NewLevel can both call it in one go.
// The manager's Player is cleared along with the level because Start spawns the athlete with the
// level's object as parent.
void ScenarioFixture::UnloadManagersLevel() {
    // The menu's demo track, if the manager built one, goes as a track start unloads it.
    if (manager->CurrentLevel) {
        Object* o = manager->CurrentLevel->GetObject();
        o->SetActive(false);
        loop.GetScene().Destroy(o);
        manager->CurrentLevel = nullptr;
        manager->Player = nullptr;
    }
}

// The returned level is only built, not running: the manager learns of it in Start. In the switch
// each case calls NewLevel first, since the pieces after it attach to the level it creates.
Level* ScenarioFixture::Track(int index) {
    UnloadManagersLevel();
#ifdef TW_HAS_LEVEL_BUILDER
    level = LevelBuilder::Build(index);
    return level;
#else
    switch (index) {
        case 0:
            NewLevel(Vec3(0.5f, 1, 0), 0);
            Block(-50, 70, 0, SurfaceKind::Ground);
            Block(-2.5f, 1.5f, 1);
            Tramp(4.8f, 0.6f, 2.8f, 9, 16);
            Tramp(10.4f, 0.6f, 2.8f, 9, 16);
            Tramp(16, 0.6f, 2.8f, 9, 15);
            Block(19.8f, 24.5f, 1.2f, SurfaceKind::Finish, 0);
            break;
        case 1:
            NewLevel(Vec3(0.5f, 1, 0), 1);
            Block(-50, 70, 0, SurfaceKind::Ground);
            Block(-2.5f, 1.5f, 1);
            Tramp(4.8f, 0.6f, 2.8f, 9, 16);
            Tramp(10.4f, 0.6f, 2.8f, 10, 16);
            FixedBar(15.2f, 5.8f);
            Tramp(19.6f, 0.6f, 2.8f, 9, 16);
            FixedBar(24.2f, 6.2f);
            Block(27.5f, 32, 1.5f, SurfaceKind::Finish, 0);
            break;
        case 2:
            NewLevel(Vec3(0.5f, 2, 0), 2);
            level->KillY = -4;
            Block(-50, 12, 0, SurfaceKind::Ground);
            Block(12, 90, -0.2f, SurfaceKind::Water, -2.2f);
            Block(-2.5f, 1.5f, 2, SurfaceKind::Platform, 1.7f);
            Tramp(4.8f, 0.6f, 2.8f, 9, 16);
            Tramp(10, 0.6f, 2.8f, 10, 16);
            Block(14.5f, 18, 1.2f, SurfaceKind::Platform, 0.9f);
            Block(34, 39.5f, 1.4f, SurfaceKind::Finish, 1.1f);
            break;
        case 5:
            NewLevel(Vec3(0.5f, 3, 0), 5);
            level->KillY = -3;
            Block(-50, 80, 0, SurfaceKind::Ground);
            level->GroundIsDeath = true;
            Block(-2.5f, 1.5f, 3, SurfaceKind::Platform, 2.75f);
            Tramp(5.4f, 2.4f, 2.6f, 9, 15);
            Block(9.5f, 12.5f, 4.2f, SurfaceKind::Platform, 3.8f);
            Tramp(15.6f, 2.6f, 2.6f, 9.5f, 16);
            FixedBar(19.8f, 8.2f);
            Block(32.5f, 37, 5, SurfaceKind::Finish, 0);
            break;
        case 6: {
            NewLevel(Vec3(0.5f, 5, 0), 6);
            level->KillY = -4;
            Block(-50, 80, 0, SurfaceKind::Ground);
            // The net is centred on x = 17 and 50 wide, so it reaches from -8 to 42, beyond both
            // the first platform (from -2.5) and the finish (to 34).
            Trampoline* net = Tramp(17, 0.8f, 50, 6, 8, 0.5f, 0);
            net->IsNet = true;
            Block(-2.5f, 1.5f, 5, SurfaceKind::Platform, 0);
            Trapeze(4.6f, 11.5f, 4.8f, 30, 4.0f, 0);
            Block(10, 12.5f, 5.5f, SurfaceKind::Platform, 0);
            Block(14.6f, 17.4f, 2.6f, SurfaceKind::Platform, 0.85f);
            Tramp(16, 3.2f, 2.6f, 10, 16);
            Trapeze(21, 12.5f, 4.8f, 35, 3.6f, 1);
            FixedBar(27.5f, 8.2f);
            Block(30, 34, 5.5f, SurfaceKind::Finish, 0);
            break;
        }
        default:
            // ADD_FAILURE marks the test as failed but does not stop it, so an empty level is
            // still made and the caller gets a usable pointer.
            ADD_FAILURE() << "no stand-in for track " << index;
            NewLevel(Vec3(0.5f, 1, 0), 0);
            break;
    }
    return level;
#endif
}

// mapIndex must be a valid position in MapInfo::All(), as it is used without a range check.
Level* ScenarioFixture::NewLevel(Vec3 spawn, int mapIndex) {
    UnloadManagersLevel();
    Object* o = loop.GetScene().Create("Level_test");
    level = o->Add<Level>();
    level->Info = &MapInfo::All()[static_cast<size_t>(mapIndex)];
    level->Index = mapIndex;
    level->Spawn = spawn;
    // Start spawns the athlete at Checkpoint, not at Spawn, so a new level needs both set.
    level->Checkpoint = spawn;
    return level;
}

// Block(-2.5f, 1.5f, 1) with the default bottom of -1 gives a height of 2, a centre at (-0.5, 0,
// 0.5) and a size of (4, 2, 3).
Object* ScenarioFixture::Block(float x0, float x1, float top, SurfaceKind kind, float bottom) {
    // A block is at least 0.2 thick. The centre is worked out from this height, so the top stays
    // where it was asked for and the underside gives way: top 1 with bottom 0.95 reaches down to
    // 0.8.
    float h = std::max(top - bottom, 0.2f);
    Object* o = Gfx::Prim(PrimitiveType::Cube, level->GetObject(),
                          Vec3((x0 + x1) / 2, top - h / 2, 0.5f), Vec3(x1 - x0, h, 3), Wood, true);
    o->Add<Surface>()->Kind = kind;
    return o;
}

Trampoline* ScenarioFixture::Tramp(float x, float top, float width, float min, float max,
                                   float boost, float push) {
    Object* o = loop.GetScene().Create("Trampoline", level->GetObject());
    o->SetPosition(Vec3(x, top, 0));
    auto* t = o->Add<Trampoline>();
    t->MinBounce = min;
    t->MaxBounce = max;
    t->Boost = boost;
    t->Push = push;
    Object* mat = loop.GetScene().Create("MatCollider", o);
    // The box is 0.2 thick and centred 0.1 below the object, which puts its upper face exactly at
    // `top`.
    mat->Add<BoxCollider>(Vec3(width, 0.2f, 2), Vec3(0, -0.1f, 0));
    auto* s = mat->Add<Surface>();
    s->Kind = SurfaceKind::Trampoline;
    // The collider sits on a child object, so its Surface carries the pointer to the Trampoline on
    // the parent.
    s->Tramp = t;
    Object* vis = loop.GetScene().Create("MatVisual", o);
    Gfx::Prim(PrimitiveType::Cube, vis, Vec3(0, -0.03f, 0.1f), Vec3(width - 0.3f, 0.05f, 1.35f),
              Black);
    t->Init(vis);
    return t;
}

Bar* ScenarioFixture::FixedBar(float x, float y) {
    Object* o = loop.GetScene().Create("Bar", level->GetObject());
    o->SetPosition(Vec3(x, y, 0));
    return o->Add<Bar>();
}

Bar* ScenarioFixture::Trapeze(float px, float py, float len, float ampDeg, float period,
                              float phase) {
    Object* o = loop.GetScene().Create("Trapeze", level->GetObject());
    auto* rb = o->Add<RigidBody>();
    // A kinematic body is not moved by gravity or contacts, so the athlete's weight cannot disturb
    // the swing.
    rb->SetKinematic(true);
    rb->SetInterpolation(true);
    auto* b = o->Add<Bar>();
    b->Rb = rb;
    // Unlike FixedBar, no position is set here; the pivot, rope length and amplitude in degrees go
    // to the Swinger.
    o->Add<Swinger>()->Init(Vec3(px, py, 0), len, ampDeg, period, phase);
    return b;
}

// Needs a level from NewLevel or Track. It may be called again on the same level: the previous
// athlete is removed, and the new one starts from whatever checkpoint the level has by then.
// Controls are reset on the way, so a Hold meant for the run belongs after this call.
PlayerController* ScenarioFixture::Start(bool airborne) {
    GameManager& gm = *manager;
    if (gm.Player) {
        Object* old = gm.Player->GetObject();
        old->SetActive(false);
        loop.GetScene().Destroy(old);
        gm.Player = nullptr;
    }
    gm.CurrentLevel = level;
    gm.MapIndex = level->Index;
    gm.ResetTime();
    gm.ApplyGravity();
    gm.Score.Reset();
    GameInput::Reset();
    gm.State = GameState::Playing;
    gm.Player = PlayerController::Spawn(level->Checkpoint, &GameInput::Player, &gm.Score, airborne,
                                        level->GetObject(), Skins::Current());
    return gm.Player;
}

PlayerController* ScenarioFixture::Player() const {
    return manager->Player;
}

ScoreSystem& ScenarioFixture::Score() const {
    return manager->Score;
}

// Goes down at once and is queued in `lift`, which Step empties after its next frame. Pressing a
// control that is already held therefore ends the hold.
void ScenarioFixture::Press(Ctl c) {
    GameInput::UiPress(c, true);
    lift.push_back(c);
}
void ScenarioFixture::Hold(Ctl c) {
    GameInput::UiPress(c, true);
    // Held from now on, even when pressed in the same frame.
    lift.erase(std::remove(lift.begin(), lift.end(), c), lift.end());
}
void ScenarioFixture::Release(Ctl c) {
    GameInput::UiPress(c, false);
    lift.erase(std::remove(lift.begin(), lift.end(), c), lift.end());
}

void ScenarioFixture::Play(const std::string& scriptText) {
    ScriptParse p = ParseScript(scriptText);
    // A failed ASSERT returns from Play only. The test goes on, and a script set earlier stays in
    // place with its old start time.
    ASSERT_EQ(p.Error, "");
    script = std::make_unique<ScriptPlayer>(std::move(p.Steps));
    scriptStart = Time::GameTime;
}

// The order within a frame matters: EachFrame and the script act before the loop runs, so their
// input counts in that same frame, and queued presses are lifted only afterwards, so exactly one
// frame sees them down.
void ScenarioFixture::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        if (EachFrame) EachFrame();
        if (script) script->Feed(Time::GameTime - scriptStart);
        loop.Frame(FrameDt);
        for (Ctl c : lift) GameInput::UiPress(c, false);
        lift.clear();
    }
}

void ScenarioFixture::Run(float seconds) {
    // Adding 0.5 rounds to the nearest frame, so 0.1 s is 6 frames even if the division lands just
    // below 6. Less than half a frame rounds to none.
    Step(static_cast<int>(seconds / FrameDt + 0.5f));
}

// The condition is first tested after a frame, so even one that already holds costs a frame.
bool ScenarioFixture::RunUntil(const std::function<bool()>& pred, float maxSeconds) {
    int frames = static_cast<int>(maxSeconds / FrameDt + 0.5f);
    for (int i = 0; i < frames; ++i) {
        Step();
        if (pred()) return true;
    }
    return false;
}

bool ScenarioFixture::RunUntilDone(const std::function<bool()>& pred, double wallSeconds) {
    // The steady clock is immune to changes of the system time. The cast is needed because a
    // duration in double seconds does not convert to the clock's integer ticks by itself.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(wallSeconds));
    while (std::chrono::steady_clock::now() < deadline) {
        Step();
        if (pred()) return true;
        // Leave the core to the thread being waited on.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool ScenarioFixture::SawPopup(const std::string& firstLine) const {
    return std::any_of(Popups.begin(), Popups.end(), [&](const std::string& p) {
        // Without a line break find returns npos, and substr then yields the whole text, so
        // one-line popups match too.
        return p.substr(0, p.find('\n')) == firstLine;
    });
}

}  // namespace tw
