// The run flow's record of each run and its ghost: the controls of every physics step and the
// poses the replay samples go into the run's record; a run that sets the track's record is
// kept as its best, whose ghost the next run races; a finished run can be sent as a file.
#include <ctime>
#include <filesystem>

#include "engine/platform/File.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/athlete/GhostVisual.h"
#include "game/camera/Replay.h"
#include "game/core/AppVersion.h"
#include "game/core/GameInput.h"
#include "game/core/MapInfo.h"
#include "game/core/RunFile.h"
#include "game/progress/BestRuns.h"
#include "game/progress/SaveData.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"
#include "game/world/Level.h"

namespace tw {

// Keeps the record of the current run, chooses a ghost to race beside it and packs a finished run
// into a file. BeginRunRecord empties the record and starts its clocks, StepRunRecord adds the
// controls of each step, and UpdateGhost moves the visual along GhostTime. The lead and the visual
// both rest on the choice made here: an opened run for this map comes before the stored best, and
// null means nothing to race.
const RunRecord* GameManager::Ghost() const {
    if (!InGame() || !SaveData::Ghost()) return nullptr;
    if (ghostOpened && opened.Track == MapIndex) return &opened;
    if (bestTrack == MapIndex && best.PoseCount() > 0) return &best;
    return nullptr;
}

// Counts from ghostStart, not runStart: ResetPlayer moves ghostStart alone, so the ghost starts
// over while the record's own clock runs on.
float GameManager::GhostTime() const {
    return static_cast<float>(Time::GameTime - ghostStart);
}

std::optional<int> GameManager::GhostLead() const {
    // On the results screen the stored lead is used, as the clock behind GhostTime may still move.
    if (State == GameState::Results) return finalLead;
    const RunRecord* g = Ghost();
    if (!g) return std::nullopt;
    // With a total of 1200 against 900 banked by the ghost at this moment the lead is 300; a
    // negative lead means behind.
    return Score.Total() - g->BankedAt(GhostTime());
}

std::string GameManager::GhostNote() const {
    if (!ghostOpened) return {};
    switch (openedMark) {
        case GhostMark::Verified:
            return Texts::Get(Tx::GhostVerified);
        case GhostMark::Unverified:
            return Texts::Get(Tx::GhostUnverified);
        case GhostMark::OtherVersion:
            return Texts::Get(Tx::GhostOtherVersion) + std::to_string(opened.Score);
        case GhostMark::Own:
            break;
    }
    // An opened run marked Own needs no remark, so it ends here with an empty note.
    return {};
}

std::string GameManager::GhostResult() const {
    if (State != GameState::Results || !finalLead) return {};
    const int lead = *finalLead;
    std::string s = Texts::Get(Tx::Ghost);
    if (ghostOpened && opened.Track == MapIndex) s += " (" + GhostNote() + ")";
    // The ghost's score is worked back from the lead: a total of 1200 with a lead of -50 shows
    // 1250, then 50 behind.
    s += ": " + std::to_string(Score.Total() - lead) + " — ";
    if (lead > 0)
        s += Texts::Get(Tx::GhostAhead) + std::to_string(lead);
    else if (lead < 0)
        s += Texts::Get(Tx::GhostBehind) + std::to_string(-lead);
    else
        s += Texts::Get(Tx::GhostLevel);
    return s;
}

void GameManager::BeginRunRecord() {
    if (!ghostVisual) {
        Object* o = GetObject()->GetScene()->Create("Ghost", GetObject());
        ghostVisual = o->Add<GhostVisual>();
    }
    recording.Reserve();
    recording.Clear();
    const MapInfo* info = CurrentLevel ? CurrentLevel->Info : nullptr;
    // Without map info, or in free mode, nothing is recorded, and the replay below gets a null
    // Keep.
    recordingOn = info && !info->IsFree;
    recording.Track = MapIndex;
    recording.GravityIndex = SaveData::GravityIndex();
    recording.SlowIndex = SaveData::SlowIndex();
    recording.Version = AppVersion;
    runStart = ghostStart = Time::GameTime;
    if (ReplayCtl) {
        ReplayCtl->Keep = recordingOn ? &recording : nullptr;
        ReplayCtl->KeepFrom = runStart;
    }
    playCursor = 0;
    playHeld.fill(false);
    finalLead.reset();
    // A run opened for another track is dropped before the best is loaded and the visual asks
    // Ghost(), which needs both settled.
    if (ghostOpened && opened.Track != MapIndex) ghostOpened = false;
    if (recordingOn && !playback) LoadBestRun(MapIndex);
    ghostVisual->Show(Ghost());
}

void GameManager::LoadBestRun(int track) {
    if (bestTrack == track) return;
    // Set before the read, so a failed load is not tried again at each restart of the same track.
    bestTrack = track;
    // A best run that cannot be read leaves no ghost; the record itself stays in the store.
    BestRuns::Load(track, best);
}

void GameManager::KeepBestRun() {
    // No scores are compared here: a complete record with poses replaces the best, so the caller
    // decides when it deserves to.
    if (!recording.Finished() || recording.Truncated() || recording.PoseCount() == 0) return;
    // Replaying its own controls is how the run is checked elsewhere: no need to keep a run
    // played back from a file as the player's best.
    if (playback) return;
    // A copy, because the next BeginRunRecord clears recording while the ghost still needs these
    // poses.
    best = recording;
    bestTrack = recording.Track;
    BestRuns::Save(best);
}

void GameManager::StepRunRecord() {
    if (!recordingOn || State != GameState::Playing) return;
    if (playback) {
        InputState& in = GameInput::Player;
        // Held controls carry over from the last fed step, and the feed comes before RecordStep so
        // that the record holds what was played.
        in.Held = playHeld;
        playback->Feed(recording.Steps, playCursor, in);
        playHeld = in.Held;
    }
    recording.RecordStep(GameInput::Player);
}

void GameManager::UpdateGhost() {
    if (!ghostVisual) return;
    const bool racing = State == GameState::Playing || State == GameState::Paused;
    const RunRecord* g = racing ? Ghost() : nullptr;
    // Compares addresses only; a run replaced inside the same object is shown anew by
    // BeginRunRecord.
    if (g != ghostVisual->Run()) ghostVisual->Show(g);
    if (g) ghostVisual->SetTime(GhostTime());
}

void GameManager::RaceOpened(RunRecord run, GhostMark mark) {
    // Stored before StartMap, so a run begun there already finds it in Ghost(); run is moved from,
    // hence opened.Track below.
    opened = std::move(run);
    openedMark = mark;
    ghostOpened = true;
    StartMap(opened.Track);
    if (ui && State == GameState::Playing) ui->ShowHint(Texts::Get(Tx::Ghost) + ": " + GhostNote());
}

bool GameManager::SentRun(std::string& name, std::string& bytes, std::string* error) const {
    if (!recording.Finished() || recording.Truncated()) {
        if (error)
            *error = recording.Finished() ? "the run is longer than its record holds"
                                          : "the run did not finish";
        return false;
    }
    // This text stays if the UTC time cannot be had, giving for track 3 the name run_3_run.twrun.
    char stamp[32] = "run";
    const std::time_t now = std::time(nullptr);
    if (std::tm tm{}; gmtime_r(&now, &tm)) std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &tm);
    name = "run_" + std::to_string(recording.Track) + "_" + std::string(stamp) + ".twrun";
    bytes = RunFile::Encode(recording, false);
    return true;
}

bool GameManager::ShareRun(std::string& path, std::string* error) {
    std::string name, bytes;
    if (!SentRun(name, bytes, error)) return false;
    if (ShareHook) {
        // With a hook the caller gets the bare name, otherwise the full path in the data folder.
        path = name;
        if (ShareHook(name, bytes)) return true;
        if (error) *error = "the page took no file";
        return false;
    }
    path = Paths::InData(name);
    return WriteFileAtomic(path, bytes, error);
}

void GameManager::ShareRunNow() {
    std::string path;
    const bool ok = ShareRun(path);
    if (!ui) return;
    if (!ok)
        ui->Notice(Texts::Get(Tx::RunShareFailed));
    else if (ShareHook)
        ui->Notice(Texts::Get(Tx::RunLinkCopied));
    else
        ui->Notice(Texts::Get(Tx::RunSaved) + std::filesystem::path(path).filename().string());
}

}  // namespace tw
