// The run flow's side of the interface: creating it, feeding it the score's, tutorial's and
// replay's news, the replay screen's controls, and pausing when the game loses focus.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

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

namespace {

std::string SavingText(float progress) {
    // 100% is the file written, told by the notice that follows.
    const int percent = std::min(99, static_cast<int>(progress * 100.0f));
    return "СОХРАНЕНИЕ… " + std::to_string(percent) + "%";
}

}  // namespace

void GameManager::SaveReplayGif() {
    if (State != GameState::Replay) return;
    // A second press while one save runs changes nothing: the notice shows how far it is.
    if (replayGif && replayGif->Busy()) return;
    // The player reads that it failed; the reason (a path, a system error) is for a log.
    auto failed = [](GameManager& gm, const std::string& reason) {
        std::fprintf(stderr, "replay not saved: %s\n", reason.c_str());
        gm.savingNotice = false;
        if (gm.ui) gm.ui->UpdateNotice("НЕ УДАЛОСЬ СОХРАНИТЬ ПОВТОР");
    };
    auto done = [gm = Ref<GameManager>(this), failed](const GifWriter::Result& r) {
        if (!gm) return;
        gm->savingNotice = false;
        if (!r.Ok)
            failed(*gm.Get(), r.Error);
        else if (gm->ui)
            // The name alone: the folder is the game's own and too long for a phone's box.
            // The progress shown goes over into it without fading out first.
            gm->ui->UpdateNotice("СОХРАНЕНО: " + std::filesystem::path(r.Path).filename().string());
    };
    std::string error;
    if (!SaveReplay(done, &error)) {
        failed(*this, error);
        return;
    }
    savingNotice = true;
    if (ui) ui->Notice(SavingText(0));
}

void GameManager::ShowSaveProgress() {
    if (!savingNotice || !ui || !replayGif) return;
    if (!replayGif->Busy()) {
        savingNotice = false;
        return;
    }
    ui->UpdateNotice(SavingText(replayGif->Progress()));
}

}  // namespace tw
