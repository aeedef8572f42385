#include "game/run/GameManager.h"

#include <gtest/gtest.h>

#include "engine/Loop.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"
#include "game/core/MapInfo.h"
#include "game/fx/GameShaders.h"
#include "game/fx/PostFx.h"
#include "game/fx/Sfx.h"
#include "game/net/RemoteConfig.h"
#include "game/progress/SaveData.h"
#include "game/run/Bootstrap.h"
#include "game/world/Level.h"
#include "tests/support/TempDataDir.h"

namespace tw {
namespace {

// Compares channel by channel with a small tolerance, since the expected colours are computed in
// floating point. The trace names the colour in the failure message.
void ExpectColor(Color got, Color want, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(got.r, want.r, 1e-5f);
    EXPECT_NEAR(got.g, want.g, 1e-5f);
    EXPECT_NEAR(got.b, want.b, 1e-5f);
    EXPECT_NEAR(got.a, want.a, 1e-5f);
}

class GameManagerTest : public DataDirTest {
protected:
    // Logging and the server address are set before Init, because Init creates the object that
    // carries the RemoteConfig component.
    void SetUp() override {
        RegisterGameShaders();
        RemoteConfig::LogStream = nullptr;
        // An address nothing answers: fetches fail at once and apply nothing.
        RemoteConfig::SetServerUrl("https://127.0.0.1:9");
        gm = Bootstrap::Init();
        ASSERT_NE(gm, nullptr);
    }
    // The log stream is static, so it is restored for the tests that run after this one.
    void TearDown() override { RemoteConfig::LogStream = &std::cerr; }

    // A level of catalogue entry `index`, as the builder leaves it.
    Level* MakeLevel(int index) {
        // The scene owns the object, and Info points into the shared catalogue, so neither is
        // freed by the test.
        Object* o = loop.GetScene().Create("Level_" + std::to_string(index));
        Level* l = o->Add<Level>();
        l->Info = &MapInfo::All()[index];
        l->Index = index;
        return l;
    }

    // A new loop for each test gives it an empty scene; gm points into that scene and does not own
    // the manager.
    Loop loop;
    GameManager* gm = nullptr;
};

TEST_F(GameManagerTest, CreationBuildsCameraSunAndSound) {
    EXPECT_EQ(GameManager::I, gm);
    EXPECT_EQ(gm->GetObject()->name, "Tumblewick");
    ASSERT_NE(gm->Cam, nullptr);
    EXPECT_EQ(Camera::Main(), gm->Cam);
    EXPECT_EQ(gm->Cam->GetObject()->name, "Main Camera");
    EXPECT_FLOAT_EQ(gm->Cam->FieldOfView, 45);
    EXPECT_FLOAT_EQ(gm->Cam->NearClipPlane, 0.3f);
    EXPECT_FLOAT_EQ(gm->Cam->FarClipPlane, 400);
    // Compares the angle between the two rotations rather than their components, which leaves room
    // for rounding.
    EXPECT_LT(Angle(gm->Cam->GetObject()->Rotation(), Euler(4, 0, 0)), 1e-3f);
    EXPECT_NE(gm->Cam->GetObject()->Get<PostFx>(), nullptr);
    ASSERT_NE(gm->Sun(), nullptr);
    EXPECT_EQ(gm->Sun()->GetObject()->name, "Sun");
    EXPECT_FLOAT_EQ(gm->Sun()->ShadowStrength, 0.55f);
    EXPECT_EQ(gm->Sun()->Shadows, LightShadows::Soft);
    EXPECT_NE(Sfx::I, nullptr);
    EXPECT_NE(gm->GetObject()->Get<RemoteConfig>(), nullptr);
    EXPECT_EQ(gm->State, GameState::Menu);
    EXPECT_EQ(PhysicsWorld::Current()->DefaultSolverIterations, 12);
    EXPECT_FLOAT_EQ(PhysicsWorld::Current()->DefaultMaxAngularSpeed, 40);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime, GameManager::BaseFixedDt);
}

// Covers both ways to a second manager: Init hands back the existing one, and a component added by
// hand leaves the static pointer alone and removes its own object. That removal is deferred, hence
// the frame before the lookup.
TEST_F(GameManagerTest, SecondInstanceRemovesItself) {
    EXPECT_EQ(Bootstrap::Init(), gm) << "an existing manager stays in charge";
    Object* other = loop.GetScene().Create("Other");
    other->Add<GameManager>();
    EXPECT_EQ(GameManager::I, gm);
    loop.Frame(1 / 60.0f);
    EXPECT_EQ(loop.GetScene().Find("Other"), nullptr) << "destroyed at the end of the frame";
    EXPECT_EQ(GameManager::I, gm);
    // Destroying the manager in charge clears the static pointer, so a later Init does not find a
    // dangling one.
    loop.GetScene().DestroyImmediate(gm->GetObject());
    EXPECT_EQ(GameManager::I, nullptr);
}

TEST_F(GameManagerTest, DayThemeOfTheBackyard) {
    const MapInfo& info = MapInfo::All()[0];
    gm->ApplyTheme(info);
    Material* sky = gm->SkyMaterial().get();
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(RenderSettings::Skybox.get(), sky);
    EXPECT_EQ(gm->Cam->ClearFlags, CameraClearFlags::Skybox);
    ExpectColor(gm->Cam->BackgroundColor, info.Sky, "background");
    ExpectColor(sky->GetColor("_Top"), info.Sky, "_Top");
    ExpectColor(sky->GetColor("_Horizon"), info.Horizon, "_Horizon");
    // The lower sky is halfway between horizon and ground, then darkened: a channel of 0.8 at the
    // horizon and 0.4 on the ground gives 0.6, then 0.48.
    ExpectColor(sky->GetColor("_Bottom"),
                (info.Horizon + (info.GroundColor - info.Horizon) * 0.5f) * 0.8f, "_Bottom");
    Vec4 dir = sky->GetVector("_SunDir");
    // The light shines along its rotated forward axis, while the sky needs the direction towards
    // the sun, hence the minus. With a pitch of 50 degrees the y component is about 0.77.
    Vec3 want = -(Euler(50, -30, 0) * Vec3(0, 0, 1));
    EXPECT_NEAR(dir.x, want.x, 1e-5f);
    EXPECT_NEAR(dir.y, want.y, 1e-5f);
    EXPECT_NEAR(dir.z, want.z, 1e-5f);
    EXPECT_EQ(dir.w, 0);
    EXPECT_GT(dir.y, 0) << "the sun is up";
    ExpectColor(sky->GetColor("_SunColor"), info.SunColor, "_SunColor");
    EXPECT_FLOAT_EQ(sky->GetFloat("_SunSize"), 600);
    EXPECT_FLOAT_EQ(sky->GetFloat("_Glow"), 0.45f);
    EXPECT_FLOAT_EQ(sky->GetFloat("_Curve"), 0.55f);

    EXPECT_EQ(RenderSettings::Ambient, AmbientMode::Trilight);
    // Ambient moves 30% of the way to the sky colour and is then dimmed: 0.5 under a sky of 1.0
    // gives 0.65, then 0.442.
    ExpectColor(RenderSettings::AmbientSkyColor,
                (info.Ambient + (info.Sky - info.Ambient) * 0.3f) * 0.68f, "ambient sky");
    ExpectColor(RenderSettings::AmbientEquatorColor, info.Ambient * 0.62f, "ambient equator");
    ExpectColor(RenderSettings::AmbientGroundColor, info.Ambient * 0.45f, "ambient ground");
    EXPECT_TRUE(RenderSettings::Fog);
    // Fog has the colour of the horizon, so distant geometry fades into the sky behind it without
    // an edge.
    ExpectColor(RenderSettings::FogColor, info.Horizon, "fog");
    EXPECT_FLOAT_EQ(RenderSettings::FogStartDistance, 35);
    EXPECT_FLOAT_EQ(RenderSettings::FogEndDistance, 120);
    ExpectColor(gm->Sun()->Color, info.SunColor, "sun");
    EXPECT_FLOAT_EQ(gm->Sun()->Intensity, 1.1f * 0.75f);
    EXPECT_LT(Angle(gm->Sun()->GetObject()->Rotation(), Euler(50, -30, 0)), 1e-3f);
    EXPECT_FLOAT_EQ(gm->Post()->Bloom, 0.3f);
    ExpectColor(gm->Post()->Tint, Color(1, 1, 1, 1), "no grade by day here");
}

// The day theme goes first, so every value checked below has to be overwritten by the night theme
// and cannot be left from a fresh start.
TEST_F(GameManagerTest, NightThemeOfTheRooftops) {
    const MapInfo& info = MapInfo::All()[3];
    gm->ApplyTheme(MapInfo::All()[0]);
    std::shared_ptr<Material> first = gm->SkyMaterial();
    gm->ApplyTheme(info);
    EXPECT_EQ(gm->SkyMaterial(), first) << "one sky material, updated in place";
    Material* sky = first.get();
    ExpectColor(sky->GetColor("_SunColor"), info.SunColor * 0.25f, "_SunColor");
    EXPECT_FLOAT_EQ(sky->GetFloat("_SunSize"), 1500);
    EXPECT_FLOAT_EQ(sky->GetFloat("_Glow"), 0.1f);
    EXPECT_FLOAT_EQ(sky->GetFloat("_Curve"), 0.8f);
    // The same 30% blend as by day, but brightened by 1.15 where the day theme dims it.
    ExpectColor(RenderSettings::AmbientSkyColor,
                (info.Ambient + (info.Sky - info.Ambient) * 0.3f) * 1.15f, "ambient sky");
    ExpectColor(RenderSettings::AmbientEquatorColor, info.Ambient, "ambient equator");
    ExpectColor(RenderSettings::AmbientGroundColor, info.Ambient * 0.55f, "ambient ground");
    EXPECT_FLOAT_EQ(RenderSettings::FogStartDistance, 45);
    EXPECT_FLOAT_EQ(RenderSettings::FogEndDistance, 170);
    EXPECT_FLOAT_EQ(gm->Sun()->Intensity, 0.7f);
    EXPECT_FLOAT_EQ(gm->Post()->Bloom, 0.6f);
    EXPECT_FLOAT_EQ(gm->Post()->Vignette, 0.55f);
    ExpectColor(gm->Post()->Tint, info.Grade, "grade");
}

// The fixed step shrinks along with the time scale, so physics runs as many steps per real second
// in slow motion as at full speed. The floor of 0.05 keeps a tiny scale from shrinking the step to
// almost nothing.
TEST_F(GameManagerTest, TimeFollowsSlowMotionAndPause) {
    gm->SlowMo(0.5f, 1.0f);
    EXPECT_FLOAT_EQ(Time::TimeScale, 0.5f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime, 0.5f * GameManager::BaseFixedDt);
    gm->SlowMo(0.01f, 1.0f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime, 0.05f * GameManager::BaseFixedDt) << "floor of 0.05";
    gm->ResetTime();
    EXPECT_FLOAT_EQ(Time::TimeScale, 1);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime, GameManager::BaseFixedDt);

    // The slow-motion timer runs on real time and restores the scale when it runs out.
    gm->SlowMo(0.35f, 0.8f);
    // 40 frames are 0.67 s, still inside the 0.8 s; the next 10 reach 0.83 s. On scaled time all
    // 50 would add up to only 0.29 s and the slow motion would still be on.
    for (int i = 0; i < 40; ++i) loop.Frame(1 / 60.0f);
    EXPECT_FLOAT_EQ(Time::TimeScale, 0.35f);
    for (int i = 0; i < 10; ++i) loop.Frame(1 / 60.0f);
    EXPECT_FLOAT_EQ(Time::TimeScale, 1);
}

// Gravity is the base times the track's scale times GravityMul: 13 * 0.5 = 6.5 without a level,
// and 13 * 0.4 * 0.5 = 2.6 on track 8.
TEST_F(GameManagerTest, GravityFromBaseTrackAndPlayerLevel) {
    GameManager::GravityMul = 0.5f;
    gm->CurrentLevel = nullptr;
    gm->ApplyGravity();
    EXPECT_FLOAT_EQ(PhysicsWorld::Current()->Gravity().y, -13 * 0.5f) << "no level: scale 1";
    gm->CurrentLevel = MakeLevel(8);
    gm->ApplyGravity();
    EXPECT_FLOAT_EQ(PhysicsWorld::Current()->Gravity().y, -13 * 0.4f * 0.5f);
    EXPECT_EQ(PhysicsWorld::Current()->Gravity().x, 0);
    EXPECT_EQ(PhysicsWorld::Current()->Gravity().z, 0);
    // GravityMul is static; left at 0.5 it would halve gravity in later tests.
    GameManager::GravityMul = 1;
}

TEST_F(GameManagerTest, ShadowsFollowTheSetting) {
    SaveData::SetShadows(false);
    gm->ApplyShadows();
    EXPECT_EQ(gm->Sun()->Shadows, LightShadows::None);
    SaveData::SetShadows(true);
    gm->ApplyShadows();
    EXPECT_EQ(gm->Sun()->Shadows, LightShadows::Soft);
}

// A remote document re-applies the current track's look and gravity at once.
TEST_F(GameManagerTest, RemoteDocumentReappliesTrackLookAndGravity) {
    // The level has to be current before the document arrives, since the manager re-applies look
    // and gravity for CurrentLevel.
    gm->CurrentLevel = MakeLevel(4);
    gm->ApplyTheme(*gm->CurrentLevel->Info);
    ASSERT_TRUE(RemoteConfig::Apply(
        R"({"configVersion":7,"gravity":20,"maps":[{"index":4,"sky":"#102030","gravityScale":0.5}]})",
        false));
    // Gravity is already 20 * 0.5 = 10 here without a call to ApplyGravity or a frame in between.
    EXPECT_FLOAT_EQ(GameManager::BaseGravity, 20);
    EXPECT_FLOAT_EQ(PhysicsWorld::Current()->Gravity().y, -20 * 0.5f);
    ExpectColor(gm->SkyMaterial()->GetColor("_Top"), ParseHex("#102030"), "_Top");
    // An empty document restores the built-in values.
    ASSERT_TRUE(RemoteConfig::Apply("{}", false));
    // The track's own scale is restored along with the base: had 0.5 stayed, gravity would be 6.5.
    EXPECT_FLOAT_EQ(GameManager::BaseGravity, 13);
    EXPECT_FLOAT_EQ(PhysicsWorld::Current()->Gravity().y, -13);
    ExpectColor(gm->SkyMaterial()->GetColor("_Top"), ParseHex("#9CC3E0"), "_Top restored");
    gm->CurrentLevel = nullptr;
}

}  // namespace
}  // namespace tw
