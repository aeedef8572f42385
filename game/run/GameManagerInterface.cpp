// The run flow's side of the interface: creating it, feeding it the score's, tutorial's and
// replay's news, the replay screen's controls, and pausing when the game loses focus.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/physics/RigidBody.h"
#include "engine/platform/AppFocus.h"
#include "engine/platform/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EventSystem.h"
#include "game/athlete/PlayerController.h"
#include "game/camera/Replay.h"
#include "game/progress/Tutorial.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"
#include "game/world/Level.h"
#include "game/world/Surface.h"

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
        if (recordingOn && State == GameState::Playing)
            recording.AddScore(static_cast<float>(Time::GameTime - runStart), Score.Total());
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

namespace {

// A world box on the camera's picture; false when any corner is behind the camera.
bool OnScreen(const Camera& cam, const Bounds& b, UIRect& out) {
    Vec2 lo(0.0f), hi(0.0f);
    for (int i = 0; i < 8; ++i) {
        const Vec3 p((i & 1) ? b.Max.x : b.Min.x, (i & 2) ? b.Max.y : b.Min.y,
                     (i & 4) ? b.Max.z : b.Min.z);
        const Vec3 s = cam.WorldToScreenPoint(p);
        if (s.z <= 0) return false;
        lo = i == 0 ? Vec2(s) : glm::min(lo, Vec2(s));
        hi = i == 0 ? Vec2(s) : glm::max(hi, Vec2(s));
    }
    out = UIRect::MinMax(lo, hi);
    return true;
}

// Every T below o (one a object), without the per-object lists GetAllInChildren makes.
template <class T>
void Collect(const Object* o, std::vector<T*>& out) {
    if (T* t = o->Get<T>()) out.push_back(t);
    for (const Object* c : o->Children()) Collect(c, out);
}

// Scratch of the per-frame query, kept between frames so that it allocates nothing.
std::vector<Renderer*> renderers;
std::vector<Surface*> surfaces;

}  // namespace

void GameManager::KeepClear(std::vector<UIRect>& out) const {
    out.clear();
    const Camera* cam = Camera::Main();
    if (!cam || State != GameState::Playing || !Player || !CurrentLevel) return;
    renderers.clear();
    for (const RigidBody* rb : Player->Parts()) Collect(rb->GetObject(), renderers);
    if (!renderers.empty()) {
        Bounds all = renderers[0]->WorldBounds();
        for (const Renderer* r : renderers) {
            const Bounds b = r->WorldBounds();
            all.Encapsulate(b.Min);
            all.Encapsulate(b.Max);
        }
        UIRect r;
        if (OnScreen(*cam, all, r)) out.push_back(r);
    }
    // The finish: the top of each finish surface, where he lands.
    surfaces.clear();
    Collect(CurrentLevel->GetObject(), surfaces);
    for (const Surface* s : surfaces) {
        if (s->Kind != SurfaceKind::Finish) continue;
        renderers.clear();
        Collect(s->GetObject(), renderers);
        for (const Renderer* rd : renderers) {
            Bounds b = rd->WorldBounds();
            b.Min.y = std::max(b.Min.y, b.Max.y - 0.5f);
            UIRect r;
            if (OnScreen(*cam, b, r)) out.push_back(r);
        }
    }
}

bool GameManager::HasReplay() const {
    return ReplayCtl != nullptr;
}

std::string GameManager::ReplayAngleName() const {
    if (!ReplayCtl) return {};
    const int a = ReplayCtl->Angle;
    return a >= 0 && a < static_cast<int>(Replay::AngleNames.size())
               ? Texts::Get(Replay::AngleNames[a])
               : "";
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
    return Texts::Format(Tx::Saving, {std::to_string(percent)});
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
        if (gm.ui) gm.ui->UpdateNotice(Texts::Get(Tx::SaveFailed));
    };
    auto done = [gm = Ref<GameManager>(this), failed](const GifWriter::Result& r) {
        if (!gm) return;
        gm->savingNotice = false;
        if (!r.Ok)
            failed(*gm.Get(), r.Error);
        else if (gm->ui)
            // The name alone: the folder is the game's own and too long for a phone's box.
            // The progress shown goes over into it without fading out first.
            gm->ui->UpdateNotice(
                Texts::Format(Tx::SavedAs, {std::filesystem::path(r.Path).filename().string()}));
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
