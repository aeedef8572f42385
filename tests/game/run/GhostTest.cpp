// The run's record, the best run kept per track, its ghost raced by the next run, and a sent
// run checked by playing its controls again: all with the real world and the track builder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "app/Script.h"
#include "engine/Loop.h"
#include "engine/platform/File.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/athlete/GhostVisual.h"
#include "game/core/AppVersion.h"
#include "game/core/GameInput.h"
#include "game/core/RunFile.h"
#include "game/net/RemoteConfig.h"
#include "game/progress/BestRuns.h"
#include "game/progress/SaveData.h"
#include "game/run/GameManager.h"
#include "game/run/RunCheck.h"
#include "game/ui/UIManager.h"
#include "tests/support/GameSession.h"
#include "tests/support/ScenarioFixture.h"
#include "tests/support/TempDataDir.h"
#include "tests/support/ThreadAllocations.h"

namespace tw {
namespace {

class GhostScenario : public ScenarioFixture {
protected:
    GhostScenario() {
        GameInput::Reset();
        BestRuns::LogStream = &log;
    }
    ~GhostScenario() override { BestRuns::LogStream = &std::cerr; }

    // Track 0 from its start, the committed script played to the results.
    void PlayToResults() {
        Manager().StartMap(0);
        Play(TrackScriptText(0));
        ASSERT_TRUE(RunUntil([&] { return Manager().State == GameState::Results; }, 30.0f));
    }

    std::ostringstream log;
};

TEST_F(GhostScenario, ARecordRunIsKeptAndTheNextRunRacesItsGhost) {
    PlayToResults();
    const RunRecord& rec = Manager().Recording();
    ASSERT_EQ(Score().Total(), 950);
    EXPECT_EQ(rec.Score, 950);
    EXPECT_EQ(rec.Track, 0);
    EXPECT_GT(rec.FinishStep, 300);
    EXPECT_GE(rec.Steps, static_cast<uint32_t>(rec.FinishStep));
    EXPECT_GE(rec.Events.size(), 9u) << "one press, four holds and four releases at least";
    ASSERT_FALSE(rec.Scores.empty());
    EXPECT_EQ(rec.Scores.back().Total, 950);
    EXPECT_GT(rec.PoseCount(), 200);

    // The first finish is a record: its run is the track's best, on disk.
    RunRecord saved;
    ASSERT_TRUE(BestRuns::Load(0, saved)) << log.str();
    EXPECT_TRUE(saved.SameAs(rec));
    EXPECT_EQ(log.str(), "");
    EXPECT_EQ(SaveData::Best(0), 950);

    // The next run shows the ghost moving through the saved poses, behind the athlete.
    Manager().Restart();
    GhostVisual* ghost = Manager().GhostFigure();
    ASSERT_NE(ghost, nullptr);
    ASSERT_EQ(Manager().Ghost(), &Manager().Ghost()[0]);
    ASSERT_NE(Manager().Ghost(), nullptr);
    Run(2.0f);
    ASSERT_TRUE(ghost->Visible());
    const float t = Manager().GhostTime();
    Vec3 pos[RunRecord::Bones];
    Quat rot[RunRecord::Bones];
    ASSERT_TRUE(saved.PoseAt(t, pos, rot));
    const Vec3 pelvis = ghost->Piece(0)->Position();
    EXPECT_NEAR(pelvis.x, pos[0].x, 1e-4f);
    EXPECT_NEAR(pelvis.y, pos[0].y, 1e-4f);
    EXPECT_NEAR(pelvis.z, pos[0].z + GhostVisual::Depth, 1e-4f);
    Run(1.0f);
    EXPECT_GT(ghost->Piece(0)->Position().x, pelvis.x + 1.0f) << "the ghost moves on";
    // Standing still, the player falls behind the ghost's banked points once it banks.
    ASSERT_TRUE(
        RunUntil([&] { return Manager().GhostLead() && *Manager().GhostLead() < 0; }, 10.0f));
    EXPECT_EQ(*Manager().GhostLead(), -saved.BankedAt(Manager().GhostTime()));

    // A reset starts the ghost over with the athlete.
    Press(Ctl::Reset);
    Step(2);
    EXPECT_LT(Manager().GhostTime(), 0.1f);
    EXPECT_EQ(*Manager().GhostLead(), 0);

    // Switched off, no ghost.
    SaveData::SetGhost(false);
    Step();
    EXPECT_FALSE(ghost->Visible());
    EXPECT_FALSE(Manager().GhostLead());
}

TEST_F(GhostScenario, ALowerScoreKeepsTheBestRunAndTheResultsCompare) {
    PlayToResults();
    const RunRecord first = Manager().Recording();
    // The same run again ties the record: no new best, the kept run stays, the results say
    // the two are level.
    PlayToResults();
    EXPECT_EQ(Manager().GhostResult(), "Призрак: 950 — вровень");
    RunRecord saved;
    ASSERT_TRUE(BestRuns::Load(0, saved));
    EXPECT_TRUE(saved.SameAs(first));
    // Played twice, the same controls gave the same run.
    EXPECT_EQ(Manager().Recording().Events, first.Events);
    EXPECT_EQ(Manager().Recording().Steps, first.Steps);
    EXPECT_EQ(Manager().Recording().FinishStep, first.FinishStep);
}

TEST_F(GhostScenario, SteadyRecordingAndRacingAllocateNothing) {
    PlayToResults();
    Manager().Restart();
    ASSERT_NE(Manager().Ghost(), nullptr);
    Step(10);
    const long before = test::ThreadAllocations();
    const uint32_t steps = Manager().Recording().Steps;
    const int poses = Manager().Recording().PoseCount();
    // Standing at the start while the ghost sets off: every step and pose is recorded, a
    // control goes down and up, the ghost moves and the lead beside the score follows it.
    Hold(Ctl::Grab);
    Step(30);
    Release(Ctl::Grab);
    Step(20);
    EXPECT_EQ(test::ThreadAllocations() - before, 0);
    EXPECT_EQ(Manager().Recording().Steps, steps + 50);
    EXPECT_GE(Manager().Recording().PoseCount(), poses + 24);
    EXPECT_GE(Manager().Recording().Events.size(), 2u);
    EXPECT_TRUE(Manager().GhostFigure()->Visible());
}

TEST_F(GhostScenario, ADamagedBestRunIsDroppedWithOneLineAndNothingElse) {
    PlayToResults();
    const std::string path = BestRuns::PathFor(0);
    std::string bytes;
    ASSERT_TRUE(ReadFile(path, bytes));
    bytes[bytes.size() / 2] ^= 0x20;
    ASSERT_TRUE(WriteFileAtomic(path, bytes));
    // A new session finds the file damaged the first time it plays the track.
    RunRecord out;
    EXPECT_FALSE(BestRuns::Load(0, out));
    const std::string said = log.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("[Ghost] ", 0), 0u) << said;
    EXPECT_NE(said.find("dropped"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(SaveData::Best(0), 950) << "the record itself stays";
    EXPECT_EQ(out.PoseCount(), 0);
}

// Records track 0's committed script in a game of its own, gone before the check replays it.
RunRecord RecordTrack0() {
    RunRecord rec;
    RemoteConfig::SetServerUrl("https://127.0.0.1:9");
    Loop loop;
    Object* root = loop.GetScene().Create("Tumblewick");
    GameManager* gm = root->Add<GameManager>();
    gm->StartMap(0);
    ScriptPlayer script(ParseScript(TrackScriptText(0)).Steps);
    const double start = Time::GameTime;
    for (int i = 0; i < 60 * 30 && gm->State == GameState::Playing; ++i) {
        script.Feed(Time::GameTime - start);
        // Frames of uneven length, as a real display gives: the run must not depend on them.
        loop.Frame(i % 3 == 0 ? 1.0f / 45.0f : 1.0f / 70.0f);
    }
    rec = gm->Recording();
    loop.GetScene().Destroy(root);
    loop.GetScene().FlushDestroyed();
    GameInput::Reset();
    return rec;
}

class SentRun : public DataDirTest {};

TEST_F(SentRun, ASentRunIsCheckedByReplayingItsControls) {
    const RunRecord played = RecordTrack0();
    ASSERT_TRUE(played.Finished());
    ASSERT_EQ(played.Score, 950);
    // That run set the record and was kept; replays must leave all of it as it is.
    const int bestBefore = SaveData::Best(0);
    std::string keptBefore;
    ASSERT_TRUE(ReadFile(BestRuns::PathFor(0), keptBefore));
    const std::string prefsBefore = [] {
        std::string t;
        ReadFile(Prefs::FilePath(), t);
        return t;
    }();

    struct Case {
        const char* name;
        void (*spoil)(RunRecord&);
        GameManager::GhostMark mark;
    };
    const Case cases[] = {
        {"as sent", [](RunRecord&) {}, GameManager::GhostMark::Verified},
        {"a claimed score raised", [](RunRecord& r) { r.Score += 500; },
         GameManager::GhostMark::Unverified},
        {"a claimed finish moved", [](RunRecord& r) { r.FinishStep -= 30; },
         GameManager::GhostMark::Unverified},
        {"a control taken out",
         [](RunRecord& r) { r.Events.erase(r.Events.begin() + 3, r.Events.begin() + 5); },
         GameManager::GhostMark::Unverified},
        {"another build", [](RunRecord& r) { r.Version = "0.1"; },
         GameManager::GhostMark::OtherVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRecord sent = played;
        c.spoil(sent);
        const std::string bytes = RunFile::Encode(sent, false);
        EXPECT_LT(bytes.size(), 4096u);
        RunRecord rebuilt;
        GameManager::GhostMark mark = GameManager::GhostMark::Own;
        std::string why;
        ASSERT_TRUE(RunCheck::Open(bytes, rebuilt, mark, &why)) << why;
        EXPECT_EQ(mark, c.mark);
        EXPECT_GT(rebuilt.PoseCount(), 100);
        if (c.spoil != cases[3].spoil) {
            // The controls are the run's: replayed, they score what it scored.
            EXPECT_EQ(rebuilt.Score, 950);
            EXPECT_EQ(rebuilt.FinishStep, played.FinishStep);
        }
    }
    // Replays count nothing for the player: no record, no mission progress, nothing written.
    EXPECT_EQ(SaveData::Best(0), bestBefore);
    std::string keptAfter, prefsAfter;
    ASSERT_TRUE(ReadFile(BestRuns::PathFor(0), keptAfter));
    EXPECT_EQ(keptAfter, keptBefore);
    ReadFile(Prefs::FilePath(), prefsAfter);
    EXPECT_EQ(prefsAfter, prefsBefore);
}

TEST_F(SentRun, OpeningARunRacesItsGhostOnItsTrack) {
    const RunRecord played = RecordTrack0();
    RunRecord rebuilt;
    GameManager::GhostMark mark = GameManager::GhostMark::Own;
    ASSERT_TRUE(RunCheck::Open(RunFile::Encode(played, false), rebuilt, mark));
    Loop loop;
    Object* root = loop.GetScene().Create("Tumblewick");
    GameManager* gm = root->Add<GameManager>();
    gm->RaceOpened(std::move(rebuilt), mark);
    EXPECT_EQ(gm->MapIndex, 0);
    EXPECT_EQ(gm->State, GameState::Playing);
    for (int i = 0; i < 120; ++i) loop.Frame(1.0f / 60.0f);
    ASSERT_NE(gm->Ghost(), nullptr);
    EXPECT_TRUE(gm->GhostFigure()->Visible());
    EXPECT_EQ(gm->GhostKind(), GameManager::GhostMark::Verified);
    EXPECT_EQ(gm->GhostNote(), "ПРОВЕРЕНО");
}

}  // namespace
}  // namespace tw
