// The run flow's side of the interface: creating it, feeding it the score's, tutorial's and
// replay's news, the replay screen's controls, and pausing when the game loses focus.
#include <cstdio>

#include "engine/platform/AppFocus.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EventSystem.h"
#include "game/camera/Replay.h"
#include "game/progress/Tutorial.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"

namespace tw {

void GameManager::CreateInterface() {
    Scene* scene = GetObject()->GetScene();
    if (!EventSystem::Current()) scene->Create("EventSystem")->Add<EventSystem>();
    ui = GetObject()->Add<UIManager>();
    ui->Init(this);
}

void GameManager::WireInterface() {
    Score.Popup.Add([this](const std::string& text, Color c) {
        if (ui) ui->Popup(text, c);
    });
    Score.Changed.Add([this] {
        if (ui) ui->RefreshScore(Score);
    });
    if (Tut) {
        Tut->StepShown.Add(
            [this](int index, int total, const std::string& text, std::optional<Ctl> highlight) {
                if (ui) ui->ShowTutorialStep(index, total, text, highlight);
            });
        Tut->StepDone.Add([this](int index) {
            if (ui) ui->TutorialDone(index);
        });
        Tut->Hidden.Add([this] {
            if (ui) ui->HideTutorial();
        });
    }
    ReplayShown.Add([this](bool on) {
        if (!ui) return;
        ui->ShowReplay(on);
        if (!on && State == GameState::Paused) ui->ShowPause(true);
    });
    focusToken = AppFocus::Changed.Add([this](bool focused) { OnFocus(focused); });
}

void GameManager::OnFocus(bool focused) {
    // Sent to the background: pause (only a track being played). Nothing on return.
    if (!focused) Pause();
}

bool GameManager::HasReplay() const {
    return ReplayCtl != nullptr;
}

std::string GameManager::ReplayAngleName() const {
    if (!ReplayCtl) return {};
    const int a = ReplayCtl->Angle;
    return a >= 0 && a < static_cast<int>(Replay::AngleNames.size()) ? Replay::AngleNames[a] : "";
}

float GameManager::ReplaySpeed() const {
    return ReplayCtl ? ReplayCtl->Speed : 1.0f;
}

float GameManager::ReplayProgress() const {
    return ReplayCtl ? ReplayCtl->Progress() : 0.0f;
}

void GameManager::NextReplayAngle() {
    if (ReplayCtl) ReplayCtl->NextAngle();
}

void GameManager::NextReplaySpeed() {
    if (ReplayCtl) ReplayCtl->NextSpeed();
}

void GameManager::SaveReplayGif() {
    if (State != GameState::Replay) return;
    // The player reads that it failed; the reason (a path, a system error) is for a log.
    auto failed = [](GameManager& gm, const std::string& reason) {
        std::fprintf(stderr, "replay not saved: %s\n", reason.c_str());
        if (gm.ui) gm.ui->Notice("НЕ УДАЛОСЬ СОХРАНИТЬ ПОВТОР");
    };
    auto done = [gm = Ref<GameManager>(this), failed](const GifWriter::Result& r) {
        if (!gm) return;
        if (!r.Ok)
            failed(*gm.Get(), r.Error);
        else if (gm->ui)
            gm->ui->Notice("СОХРАНЕНО: " + r.Path);
    };
    std::string error;
    if (!SaveReplay(done, &error)) failed(*this, error);
}

}  // namespace tw
