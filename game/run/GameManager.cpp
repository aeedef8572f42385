/*
 * Builds the game's long-lived scene and subscriptions in one fixed sequence when the manager
 * wakes, and undoes the subscriptions when it is destroyed. Remote documents, athletes and
 * missions report through static events whose handlers hold a plain pointer to the manager, so
 * each token is kept for removal. World look and gravity are recomputed from the current track's
 * catalogue entry, and time from the pause and slow-motion fields, so the Apply methods can be
 * called again whenever an input changes.
 */
#include "game/run/GameManager.h"

#include <SDL.h>

#include "engine/Loop.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/AppFocus.h"
#include "engine/platform/Locale.h"
#include "engine/platform/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"
#include "engine/scene/Scene.h"
#include "game/athlete/BlobShadow.h"
#include "game/athlete/PlayerController.h"
#include "game/camera/CameraFollow.h"
#include "game/core/MapInfo.h"
#include "game/core/Texts.h"
#include "game/fx/PostFx.h"
#include "game/fx/Sfx.h"
#include "game/net/RemoteConfig.h"
#include "game/progress/Missions.h"
#include "game/progress/SaveData.h"
#include "game/run/DemoPilot.h"
#include "game/ui/UIManager.h"
#include "game/world/Level.h"

namespace tw {

void GameManager::Awake() {
    // A second manager removes its own object and leaves before it becomes owner, so the first
    // one's hooks and settings stay untouched.
    if (I && I != this) {
        GetObject()->GetScene()->Destroy(GetObject());
        return;
    }
    I = this;
    owner = true;

    // Pacing is the app's (60 frames per second, no vertical sync); quality here.
    RenderSettings::AntiAliasing = 4;
    RenderSettings::ShadowDistance = 45.0f;
    SDL_DisableScreenSaver();
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");

    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        w->DefaultSolverIterations = 12;
        w->DefaultSolverVelocityIterations = 4;
        w->DefaultMaxAngularSpeed = 40.0f;
    }

    // Before anything with a text is made.
    Texts::Set(SaveData::Language());
    PageLanguage(Texts::Code(Texts::Current()));

    // The multiplier is static and would otherwise carry over from an earlier manager.
    GravityMul = 1.0f;
    ApplyTime();
    if (Loop* loop = Loop::Current()) {
        // The loop is remembered so that teardown clears the hook only on the loop it was set on.
        steppedBy = loop;
        loop->BeforeStep = [this] { StepRun(); };
    }

    // The camera must come first: CreateCamera switches off every light it finds, which would
    // include the new sun.
    CreateCamera();
    CreateLight();

    GetObject()->Add<Sfx>();
    remote = GetObject()->Add<RemoteConfig>();
    remoteToken = RemoteConfig::Applied.Add([this] { OnRemoteConfig(); });
    RemoteConfig::ApplyTexts();  // the catalogue may be older than this language

    WireBlobShadow(GetObject()->Add<BlobShadow>());
    CreateInterface();
    CreateReplayAndTutorial();
    pilot = GetObject()->Add<DemoPilot>();
    pilot->Controls = &demoInput;
    WireInterface();

    missionToken = Missions::Completed.Add([this](const Mission& m) { OnMissionCompleted(m); });
    WireAthleteEvents();

    // Last, so that the first state finds the camera, interface, pilot and event handlers in
    // place.
    GoToMenu();
}

void GameManager::OnDestroy() {
    // A duplicate rejected in Awake has subscribed to nothing and set no hook, so it has nothing
    // to undo.
    if (!owner) return;
    // The pointer is compared before it is used, because the loop may have been replaced or be
    // gone by now.
    if (steppedBy && steppedBy == Loop::Current()) steppedBy->BeforeStep = nullptr;
    // At teardown the level may already be gone; only the live current one is asked.
    if (CurrentLevel && CurrentLevel == Level::Current()) SaveFreeBest();
    RemoteConfig::Applied.Remove(remoteToken);
    Missions::Completed.Remove(missionToken);
    AppFocus::Changed.Remove(focusToken);
    PlayerController::Netted.Remove(athleteTokens[0]);
    PlayerController::Landed.Remove(athleteTokens[1]);
    PlayerController::Finished.Remove(athleteTokens[2]);
    PlayerController::Crashed.Remove(athleteTokens[3]);
    PlayerController::ResetAsked.Remove(athleteTokens[4]);
    PlayerController::HardBounce.Remove(athleteTokens[5]);
    if (I == this) I = nullptr;
}

// Each slot must match the one OnDestroy removes from the same event. HardBounce passes only a
// strength, so its handler cannot tell which athlete bounced.
void GameManager::WireAthleteEvents() {
    athleteTokens[0] = PlayerController::Netted.Add([this](PlayerController* p) { OnNet(p); });
    athleteTokens[1] = PlayerController::Landed.Add(
        [this](PlayerController* p, Surface* s, Vec3 feet) { OnLanded(p, s, feet); });
    athleteTokens[2] = PlayerController::Finished.Add([this](PlayerController* p) { OnFinish(p); });
    athleteTokens[3] =
        PlayerController::Crashed.Add([this](PlayerController* p) { OnPlayerCrashed(p); });
    athleteTokens[4] =
        PlayerController::ResetAsked.Add([this](PlayerController* p) { ResetPlayer(p); });
    athleteTokens[5] = PlayerController::HardBounce.Add([this](float k) { CameraKick(k); });
}

void GameManager::CreateCamera() {
    Scene* scene = GetObject()->GetScene();
    // Cameras and lights already in the scene are switched off, not destroyed, leaving the ones
    // made here in charge.
    for (Camera* c : scene->FindAll<Camera>()) c->GetObject()->SetActive(false);
    for (Light* l : scene->FindAll<Light>()) l->GetObject()->SetActive(false);

    Object* o = scene->Create("Main Camera");
    o->tag = Camera::MainTag;
    Cam = o->Add<Camera>();
    Cam->FieldOfView = 45.0f;
    Cam->NearClipPlane = 0.3f;
    Cam->FarClipPlane = 400.0f;
    Cam->AllowMSAA = true;
    Cam->AllowHDR = false;
    o->SetRotation(Euler(4, 0, 0));
    follow = o->Add<CameraFollow>();
    // The weak reference lets a camera that outlives the manager read an empty target instead of a
    // dangling pointer.
    follow->ReadTarget = [gm = Ref<GameManager>(this)] {
        return gm ? gm->CameraTarget() : CameraFollow::Target{};
    };
    postFx = o->Add<PostFx>();
}

void GameManager::CreateLight() {
    Object* o = GetObject()->GetScene()->Create("Sun");
    sun = o->Add<Light>();
    sun->Type = LightType::Directional;
    sun->ShadowStrength = 0.55f;
    RenderSettings::Sun = sun;
    ApplyShadows();
}

void GameManager::ApplyShadows() {
    if (sun) sun->Shadows = SaveData::Shadows() ? LightShadows::Soft : LightShadows::None;
}

void GameManager::ApplyTime() {
    Time::TimeScale = paused ? 0.0f : slowScale;
    Time::FixedDeltaTime = std::max(slowScale, 0.05f) * BaseFixedDt;
}

// Goes to full speed, not to BaseSlow, and drops any slow motion still running.
void GameManager::ResetTime() {
    paused = false;
    slowScale = 1.0f;
    slowTimer = 0.0f;
    ApplyTime();
}

// The three factors multiply: a base of 10, a track scale of 0.5 and a player level of 0.7 give
// -3.5. Without a level the track scale counts as 1.
void GameManager::ApplyGravity() {
    float s = CurrentLevel && CurrentLevel->Info ? CurrentLevel->Info->GravityScale : 1.0f;
    if (PhysicsWorld* w = PhysicsWorld::Current())
        w->SetGravity(Vec3(0, -BaseGravity * s * GravityMul, 0));
}

void GameManager::ApplyTheme(const MapInfo& info) {
    bool day = !info.Night;
    if (Shader* skyShader = Shader::Find("Tumblewick/SkyGradient")) {
        // The material is made once and recoloured for each later theme.
        if (!sky) sky = Material::Create(skyShader);
        sky->SetColor("_Top", info.Sky);
        sky->SetColor("_Horizon", info.Horizon);
        // Halfway from horizon to ground, then darkened: channels of 0.8 and 0.4 give 0.6, then
        // 0.48.
        sky->SetColor("_Bottom", (info.Horizon + (info.GroundColor - info.Horizon) * 0.5f) * 0.8f);
        // The sun shines along its rotated +Z axis, so the direction towards it is the negative.
        Vec3 toSun = -(Euler(info.SunEuler) * Vec3(0, 0, 1));
        sky->SetVector("_SunDir", Vec4(toSun, 0.0f));
        sky->SetColor("_SunColor", day ? info.SunColor : info.SunColor * 0.25f);
        sky->SetFloat("_SunSize", day ? 600.0f : 1500.0f);
        sky->SetFloat("_Glow", day ? 0.45f : 0.1f);
        sky->SetFloat("_Curve", day ? 0.55f : 0.8f);
        RenderSettings::Skybox = sky;
        if (Cam) Cam->ClearFlags = CameraClearFlags::Skybox;
    } else {
        // Without the sky shader the camera clears to the flat sky colour set below.
        RenderSettings::Skybox = nullptr;
        if (Cam) Cam->ClearFlags = CameraClearFlags::SolidColor;
    }
    if (Cam) Cam->BackgroundColor = info.Sky;

    RenderSettings::Ambient = AmbientMode::Trilight;
    // Ambient moves 30% towards the sky colour before scaling: by day, 0.4 and 0.8 give 0.52, then
    // about 0.35.
    RenderSettings::AmbientSkyColor =
        (info.Ambient + (info.Sky - info.Ambient) * 0.3f) * (day ? 0.68f : 1.15f);
    RenderSettings::AmbientEquatorColor = info.Ambient * (day ? 0.62f : 1.0f);
    RenderSettings::AmbientGroundColor = info.Ambient * (day ? 0.45f : 0.55f);

    RenderSettings::Fog = true;
    RenderSettings::FogFunction = FogMode::Linear;
    // Fog shares the horizon colour, so distant objects fade into the sky behind them.
    RenderSettings::FogColor = info.Horizon;
    RenderSettings::FogStartDistance = info.FogStart;
    RenderSettings::FogEndDistance = info.FogEnd;

    if (sun) {
        sun->Color = info.SunColor;
        sun->Intensity = info.SunIntensity * (day ? 0.75f : 1.0f);
        // The same angles feed the sky's sun direction, which keeps the lighting in line with the
        // drawn sun.
        sun->GetObject()->SetRotation(Euler(info.SunEuler));
        RenderSettings::Sun = sun;
    }
    if (postFx) postFx->Apply(info);
}

// The order matters: remote texts are applied after the language is switched, and the interface is
// relabelled last so that it reads the final wording.
void GameManager::SetLanguage(Lang lang) {
    SaveData::SetLanguage(lang);
    Texts::Set(lang);
    PageLanguage(Texts::Code(lang));
    RemoteConfig::ApplyTexts();
    if (ui) ui->Relabel();
}

void GameManager::OnRemoteConfig() {
    // With no track built there is no theme to redo, but the interface still refreshes.
    if (CurrentLevel && CurrentLevel->Info) {
        ApplyTheme(*CurrentLevel->Info);
        ApplyGravity();
    }
    if (ui) ui->RefreshRemote();
}

void GameManager::OnMissionCompleted(const Mission& m) {
    if (Sfx::I) Sfx::I->Ding(1.3f);
    if (ui) ui->MissionToast(m);
}

}  // namespace tw
