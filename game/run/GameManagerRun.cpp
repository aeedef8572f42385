// The game's states and the run loop: menus, starting and leaving tracks, pause, slow motion,
// timers, the Back key and the results.
#include <algorithm>

#include "engine/platform/Gamepad.h"
#include "engine/platform/Input.h"
#include "engine/platform/Time.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Navigator.h"
#include "game/athlete/PlayerController.h"
#include "game/core/GameInput.h"
#include "game/core/MapInfo.h"
#include "game/progress/Missions.h"
#include "game/progress/SaveData.h"
#include "game/run/DemoPilot.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"
#include "game/world/Level.h"

namespace tw {

std::string GameManager::GravityLabel() const {
    return Texts::Get(GravityNames[SaveData::GravityIndex()]);
}
std::string GameManager::SlowLabel() const {
    return Texts::Get(SlowNames[SaveData::SlowIndex()]);
}
float GameManager::BaseSlow() const {
    return SlowLevels[SaveData::SlowIndex()];
}
bool GameManager::InGame() const {
    return CurrentLevel && !CurrentLevel->IsDemo;
}

// Clears everything tied to the current track. State is left alone: the callers set the new one
// afterwards, since UnloadReplayAndTutorial still needs the old one.
void GameManager::Unload() {
    UnloadReplayAndTutorial();
    // Needs CurrentLevel and the run's total, so it has to come before the level is dropped here
    // and before StartMap resets Score.
    SaveFreeBest();
    // A countdown left running would respawn or show results on the next track.
    respawnTimer = -1.0f;
    resultsTimer = -1.0f;
    // The athlete is a child of the level's object and goes with it below, so only the pointer is
    // cleared.
    Player = nullptr;
    if (pilot) pilot->Player = nullptr;
    if (CurrentLevel) {
        Object* o = CurrentLevel->GetObject();
        o->SetActive(false);
        o->GetScene()->Destroy(o);
        CurrentLevel = nullptr;
    }
}

void GameManager::BuildDemo() {
    CurrentLevel = BuildDemoTrack();
    // Without a demo track the menu screens still open, only with nothing behind them.
    if (!CurrentLevel) return;
    ApplyTheme(*CurrentLevel->Info);
    ApplyGravity();
    SpawnPlayer(true);
    if (follow) {
        follow->MenuMode = true;
        follow->Snap();
    }
}

void GameManager::GoToMenu() {
    Unload();
    ResetTime();
    // Set before BuildDemo, whose ApplyGravity call would otherwise use the level chosen for the
    // last track.
    GravityMul = 1.0f;
    BuildDemo();
    State = GameState::Menu;
    if (ui) ui->ShowMenu();
}

void GameManager::GoToMapSelect() {
    ResetTime();
    GravityMul = 1.0f;
    // Coming from the menu, the running demo is kept. Only after a real track, or with no level at
    // all, is it built anew.
    if (!CurrentLevel || !CurrentLevel->IsDemo) {
        Unload();
        BuildDemo();
    }
    State = GameState::MapSelect;
    if (ui) ui->ShowMapSelect();
}

void GameManager::StartMap(int index) {
    if (index < 0 || index >= static_cast<int>(MapInfo::All().size())) return;
    Unload();
    ResetTime();
    MapIndex = index;
    finished = false;
    Crashes = 0;
    GravityMul = GravityLevels[SaveData::GravityIndex()];
    CurrentLevel = BuildTrack(index);
    if (!CurrentLevel) return;
    ApplyTheme(*CurrentLevel->Info);
    ApplyGravity();
    Score.Reset();
    GameInput::Reset();
    slowScale = BaseSlow();
    ApplyTime();
    SpawnPlayer(false);
    if (follow) {
        follow->MenuMode = false;
        follow->Snap();
    }
    State = GameState::Playing;
    BeginRunRecord();
    if (ui) ui->ShowHud(*CurrentLevel->Info);
    StartTutorialFor(*CurrentLevel->Info);
}

void GameManager::NextMap() {
    // The tutorial is tested first as it lies outside the campaign's order. With a CampaignCount
    // of 10, index 8 leads to 9, and 9 leads to track selection.
    if (MapIndex == MapInfo::TutorialIndex)
        StartMap(0);
    else if (MapIndex + 1 > MapInfo::CampaignCount - 1)
        GoToMapSelect();
    else
        StartMap(MapIndex + 1);
}

// Harmless to call at any time, which OnFocus and SaveReplay rely on: outside Playing it returns
// at once.
void GameManager::Pause() {
    if (State != GameState::Playing) return;
    SaveFreeBest();
    paused = true;
    State = GameState::Paused;
    ApplyTime();
    GameInput::Reset();
    if (ui) ui->ShowPause(true);
}

void GameManager::Resume() {
    if (State != GameState::Paused) return;
    paused = false;
    State = GameState::Playing;
    ApplyTime();
    if (ui) ui->ShowPause(false);
}

void GameManager::SlowMo(float scale, float duration) {
    float b = InGame() ? BaseSlow() : 1.0f;
    // The effect multiplies the player's own slow motion: x0.5 with a crash's 0.35 gives 0.175. A
    // later call replaces a running effect and does not stack on it.
    slowScale = b * scale;
    slowTimer = duration;
    ApplyTime();
}

void GameManager::CycleSlow() {
    // Wraps around: after index 3 comes 0, full speed.
    SaveData::SetSlowIndex((SaveData::SlowIndex() + 1) % static_cast<int>(SlowLevels.size()));
    if (InGame()) {
        slowScale = BaseSlow();
        // Ends a running effect too, so that the new choice shows at once.
        slowTimer = 0.0f;
        ApplyTime();
    }
}

void GameManager::CycleGravity() {
    SaveData::SetGravityIndex((SaveData::GravityIndex() + 1) %
                              static_cast<int>(GravityLevels.size()));
    // From the menus the choice is only saved, and StartMap picks it up later.
    if (InGame()) {
        GravityMul = GravityLevels[SaveData::GravityIndex()];
        ApplyGravity();
    }
}

void GameManager::ShowResults() {
    State = GameState::Results;
    const MapInfo& info = MapInfo::All()[MapIndex];
    const int stars = info.StarsFor(Score.Total());
    const bool newBest = SaveData::Record(MapIndex, Score.Total(), stars);
    // The run is over: what it scored goes into its record, compared with the ghost's, and a
    // new record keeps it as the track's best.
    if (recordingOn) {
        recording.Score = Score.Total();
        const RunRecord* g = Ghost();
        finalLead = g ? std::optional<int>(Score.Total() - g->Score) : std::nullopt;
        if (newBest) KeepBestRun();
        recordingOn = false;
        if (ReplayCtl) ReplayCtl->Keep = nullptr;
    }
    Missions::OnFinish(Crashes, Score.Total());
    const bool hasNext =
        MapIndex == MapInfo::TutorialIndex || MapIndex + 1 < MapInfo::CampaignCount;
    lastStars = stars;
    if (ui)
        ui->ShowResults(info, Score.Total(), stars, SaveData::Best(MapIndex), newBest, hasNext,
                        Crashes, Score.BestTrick());
}

void GameManager::Back() {
    // An open overlay takes the key for itself, and the state below stays as it is.
    if (ui && ui->CloseOverlay()) return;
    switch (State) {
        case GameState::Menu:
            // Nothing to ask: the menu's Back leaves the game, as on a phone.
            if (QuitHook) QuitHook();
            break;
        case GameState::MapSelect:
            GoToMenu();
            break;
        case GameState::Playing:
            Pause();
            break;
        case GameState::Paused:
            Resume();
            break;
        case GameState::Results:
            GoToMapSelect();
            break;
        case GameState::Replay:
            StopReplay();
            break;
    }
}

void GameManager::Update() {
    // Fingers on the hold controls count in the frame they touch.
    if (EventSystem* es = EventSystem::Current()) es->Process();
    // Presses made on the pause, results or replay screens (arrows, d-pad and A move and
    // click the selection there) must not reach the athlete once play goes on.
    const auto presses = GameInput::Player.Presses;
    GameInput::Tick();
    if (State != GameState::Playing) GameInput::Player.Presses = presses;
    float dt = Time::UnscaledDeltaTime;
    if (!paused) {
        if (resultsTimer > 0) {
            resultsTimer -= dt;
            if (resultsTimer <= 0) {
                resultsTimer = -1.0f;
                ShowResults();
            }
        }
    }
    // Each press is one Back, however many came in this frame. The pad's B is Back in the
    // menus; in play it arches.
    for (Key k : Input::Presses())
        if (k == Key::Escape) Back();
    for (PadButton b : Gamepad::Presses())
        if (b == GameInput::PadBack || (b == PadButton::B && State != GameState::Playing)) Back();
    // In play the arrows and the d-pad steer, whatever the screen shows.
    if (Navigator* nav = ui ? ui->Nav() : nullptr) nav->SetEnabled(State != GameState::Playing);
    ShowSaveProgress();
    UpdateGhost();
}

void GameManager::StepRun() {
    // What changes the simulation runs by physics step, so that a run's controls played again
    // step by step come out the same however the frames fell: the slow-motion and respawn
    // countdowns (real seconds, which a step at any time scale stands for) and the fall.
    const float dt = Time::TimeScale > 0 ? Time::FixedDeltaTime / Time::TimeScale : 0.0f;
    if (!paused) {
        if (slowTimer > 0) {
            slowTimer -= dt;
            if (slowTimer <= 0) {
                slowScale = InGame() ? BaseSlow() : 1.0f;
                ApplyTime();
            }
        }
        if (respawnTimer > 0) {
            respawnTimer -= dt;
            if (respawnTimer <= 0) {
                respawnTimer = -1.0f;
                Respawn();
            }
        }
    }
    CheckFallen();
    StepRunRecord();
}

}  // namespace tw
