// The run flow's replay and tutorial: recording while a track is played, watching the last
// seconds again from the game or the pause screen, saving them as a GIF, and the lessons of
// the tutorial track.
#include <ctime>

#include "engine/platform/File.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Object.h"
#include "game/athlete/PlayerController.h"
#include "game/athlete/PlayerVisual.h"
#include "game/camera/CameraFollow.h"
#include "game/camera/Replay.h"
#include "game/core/GameInput.h"
#include "game/core/MapInfo.h"
#include "game/fx/Sfx.h"
#include "game/progress/SaveData.h"
#include "game/progress/Tutorial.h"
#include "game/run/GameManager.h"
#include "game/world/Level.h"
#include "game/world/Trampoline.h"

namespace tw {

// Runs the replay as a game state of its own and ties the tutorial to the current level.
// StartReplay remembers whether play or pause was interrupted, and StopReplay goes back to it.
// Recording, playback and GIF saving share one replayFigure, which is set from the athlete's
// visual before each use because a respawn may have built a new athlete.
void GameManager::CreateReplayAndTutorial() {
    ReplayCtl = GetObject()->Add<Replay>();
    // Only the player's athlete on a track being played is recorded.
    ReplayCtl->Source = [gm = Ref<GameManager>(this)]() -> Replay::Figure* {
        // Outside Playing there is no figure to sample, so a replay being watched does not record
        // itself.
        if (!gm || gm->State != GameState::Playing || !gm->Player || !gm->Player->Visual())
            return nullptr;
        gm->replayFigure.Set(gm->Player->Visual());
        return &gm->replayFigure;
    };
    if (follow) follow->ReplaySource = ReplayCtl;
    replayGif = GetObject()->Add<ReplayGif>();

    Tut = GetObject()->Add<Tutorial>();
    Tut->Init(&Score, PlayerController::Bounced, PlayerController::TrickDone);
    // The level is looked up at each call, so these hooks follow a change of track without being
    // wired again.
    Tut->OnTutorialTrack = [] {
        Level* level = Level::Current();
        return level && level->Info && level->Info->IsTutorial;
    };
    Tut->AimAtFinish = [] {
        Level* level = Level::Current();
        Trampoline* t = level ? level->TutorialTramp.Get() : nullptr;
        if (!t) return;
        // The trampoline stops pulling to its centre and aims at the finish instead; without a
        // tutorial trampoline nothing changes.
        t->CenterPull = false;
        t->TargetX = level->TutorialFinishX;
        t->TargetRise = Tutorial::FinishRise;
    };
    Tut->StepDone.Add([](int step) {
        if (Sfx::I) Sfx::I->Ding(Tutorial::DingPitch(step));
    });
}

void GameManager::UnloadReplayAndTutorial() {
    if (ReplayCtl) {
        ReplayCtl->End();
        ReplayCtl->Clear();
    }
    // Only the listeners are told here. State stays as it is, unlike in StopReplay, so the
    // interface does not bring up the pause screen.
    if (State == GameState::Replay) ReplayShown.Invoke(false);
    if (follow) follow->ReplayMode = false;
    if (Tut) Tut->Stop();
}

void GameManager::StartTutorialFor(const MapInfo& info) {
    if (!Tut) return;
    if (info.IsTutorial)
        Tut->Begin();
    else
        Tut->Stop();
}

bool GameManager::CanReplay() const {
    return ReplayCtl && ReplayCtl->CanPlay() && Player &&
           (State == GameState::Playing || State == GameState::Paused);
}

void GameManager::StartReplay() {
    // CanReplay has already ruled out a null Player, so its visual can be asked for here.
    if (!CanReplay() || !Player->Visual()) return;
    // Must be read before State is overwritten, as StopReplay has no other way to know where to
    // return.
    stateBeforeReplay = State;
    paused = true;
    State = GameState::Replay;
    ApplyTime();
    GameInput::Reset();
    replayFigure.Set(Player->Visual());
    ReplayCtl->Begin(&replayFigure);
    if (follow) follow->ReplayMode = true;
    ReplayShown.Invoke(true);
}

void GameManager::StopReplay() {
    if (State != GameState::Replay) return;
    if (ReplayCtl) ReplayCtl->End();
    if (follow) follow->ReplayMode = false;
    // From the pause screen, paused was already true and stays so; only a replay started during
    // play has to set time going again.
    if (stateBeforeReplay == GameState::Paused) {
        State = GameState::Paused;
    } else {
        paused = false;
        State = GameState::Playing;
        ApplyTime();
    }
    // Comes after State is restored, because the interface's listener reopens the pause screen
    // when it finds Paused.
    ReplayShown.Invoke(false);
}

void GameManager::SkipTutorial() {
    // Skipping counts as done, so the next Play goes to the map choice instead of the tutorial.
    SaveData::SetTutorialDone(true);
    GoToMapSelect();
}

void GameManager::Play() {
    if (SaveData::TutorialDone())
        GoToMapSelect();
    else
        StartMap(MapInfo::TutorialIndex);
}

bool GameManager::SaveReplay(const std::string& path, ReplayGif::Done done, std::string* error) {
    // On this early return done is not called; the caller learns of the failure from false and
    // error.
    if (!replayGif || !ReplayCtl || !Player || !Player->Visual()) {
        if (error) *error = "there is no replay to save";
        return false;
    }
    // New samples would push the saved seconds along while they are being rendered.
    Pause();
    replayFigure.Set(Player->Visual());
    return replayGif->Save(*ReplayCtl, &replayFigure, path, std::move(done), error);
}

bool GameManager::SaveReplay(ReplayGif::Done done, std::string* error) {
    std::time_t now = std::time(nullptr);
    char name[64];
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(name, sizeof name, "replay_%Y%m%d_%H%M%S.gif", &tm);
    // Each save has a name of its own: what exports killed midway left would pile up.
    CleanTemporaries(Paths::DataDir(), "replay_", ".gif");
    // The name carries local time to the second, and the other overload does the checks, the pause
    // and the save.
    return SaveReplay(Paths::InData(name), std::move(done), error);
}

}  // namespace tw
