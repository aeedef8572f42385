/*
 * Checks the mission catalogue, how progress grows and completes, and how stars are claimed.
 * Gameplay hooks such as OnTrick or OnFinish raise a stored counter; when it reaches the mission's
 * target, the Completed event fires once, the counter freezes, and Claim may then pay the reward a
 * single time. Counters and claim flags live in Prefs, so the tests write raw keys to set up odd
 * states and call Prefs::Reload to prove what reached the disk.
 */
#include "game/progress/Missions.h"

#include "engine/platform/Prefs.h"
#include "game/athlete/Tricks.h"
#include "game/progress/SaveData.h"
#include "tests/support/TempDataDir.h"

#include <climits>
#include <set>

namespace tw {
namespace {

// Collects the id of each completed mission as its event arrives, so a test can compare both which
// missions completed and in what order.
class MissionsTest : public DataDirTest {
protected:
    void SetUp() override {
        token = Missions::Completed.Add([this](const Mission& m) { completed.push_back(m.Id); });
    }
    // The handler captures this and Completed outlives the fixture, so it has to be removed before
    // the fixture is destroyed.
    void TearDown() override { Missions::Completed.Remove(token); }

    // Find returns null for an unknown id and the result is dereferenced at once, so pass
    // catalogue ids only.
    static const Mission& M(const char* id) { return *Missions::Find(id); }

    std::vector<std::string> completed;
    Event<const Mission&>::Token token = 0;
};

TEST(MissionTable, FifteenUniqueMissionsWorthThirtyFourStars) {
    const auto& all = Missions::All();
    ASSERT_EQ(all.size(), 15u);
    std::set<std::string> ids;
    int rewards = 0;
    for (const Mission& m : all) {
        ids.insert(m.Id);
        rewards += m.Reward;
        // Comparing addresses shows that Find hands out the table's own entry. With a duplicated
        // id, one of the two entries would fail here.
        EXPECT_EQ(Missions::Find(m.Id), &m);
    }
    EXPECT_EQ(ids.size(), 15u);
    EXPECT_EQ(rewards, 34);
    EXPECT_EQ(all.front().Id, "flip1");
    EXPECT_EQ(Texts::Get(all.back().Title), "Чемпион двора");
    EXPECT_EQ(Missions::Find("clean20")->Target, 20);
    EXPECT_EQ(Missions::Find("all9")->Target, 9);
    EXPECT_EQ(Missions::Find("nope"), nullptr);
}

TEST_F(MissionsTest, ClaimOnlyOnceAndOnlyWhenDone) {
    const Mission& flip = M("flip1");
    const Mission& sun = M("sun3");
    EXPECT_FALSE(Missions::Claim(flip));  // not done
    EXPECT_FALSE(Missions::AnyClaimable());

    Missions::Hit("flip1");
    Missions::OnSwingStreak(3);
    EXPECT_TRUE(Missions::AnyClaimable());
    EXPECT_TRUE(Missions::Claim(flip));
    EXPECT_FALSE(Missions::Claim(flip));
    EXPECT_EQ(Missions::ClaimedStars(), 1);
    EXPECT_TRUE(Missions::AnyClaimable());  // sun3 still waits
    EXPECT_TRUE(Missions::Claim(sun));
    EXPECT_FALSE(Missions::AnyClaimable());

    Prefs::Reload();  // claims are on disk
    EXPECT_TRUE(Missions::Claimed(flip));
    EXPECT_TRUE(Missions::Claimed(sun));
    EXPECT_FALSE(Missions::Claim(sun));
    // flip1 pays 1 star and sun3 pays 3, which makes 4 after the reload.
    EXPECT_EQ(Missions::ClaimedStars(), 4);

    // A record that merely looks like a catalogue mission pays nothing.
    Mission fake{"bonus", Tx::MissionFlip1, Tx::MissionFlip1Desc, 1, 100};
    // Stored progress of 1 meets the fake's target of 1, so being unfinished cannot be the reason
    // its claim is refused.
    Prefs::SetInt("tw_m_bonus", 1);
    EXPECT_FALSE(Missions::Claim(fake));
    EXPECT_EQ(Missions::ClaimedStars(), 4);
}

TEST_F(MissionsTest, ClaimedFlagIsTrueOnlyForExactlyOne) {
    // The mission is finished but its claim flag holds 2. That reads as unclaimed, so it adds no
    // stars and can still be claimed.
    Prefs::SetInt("tw_mc_flip1", 2);
    Prefs::SetInt("tw_m_flip1", 1);
    EXPECT_FALSE(Missions::Claimed(M("flip1")));
    EXPECT_EQ(Missions::ClaimedStars(), 0);
    EXPECT_TRUE(Missions::AnyClaimable());
}

TEST_F(MissionsTest, CleanLandingsCompleteAtTwentyAndFreeze) {
    const Mission& clean = M("clean20");
    for (int i = 0; i < 19; ++i) Missions::OnCleanLanding();
    EXPECT_EQ(Missions::Progress(clean), 19);
    EXPECT_FALSE(Missions::Done(clean));
    EXPECT_TRUE(completed.empty());

    Missions::OnCleanLanding();
    EXPECT_EQ(completed, std::vector<std::string>{"clean20"});
    // Past the target nothing moves: neither another landing nor a lower value changes the 20, and
    // no second event fires.
    Missions::OnCleanLanding();
    Missions::SetProgress(clean, 5);
    EXPECT_EQ(Missions::Progress(clean), 20);
    EXPECT_EQ(completed.size(), 1u);

    Prefs::Reload();  // completion flushed
    EXPECT_TRUE(Missions::Done(clean));
}

TEST_F(MissionsTest, ProgressOnlyRisesAndIsCapped) {
    const Mission& clean = M("clean20");
    Missions::SetProgress(clean, 10);
    Missions::SetProgress(clean, 5);
    EXPECT_EQ(Missions::Progress(clean), 10);
    Missions::Add("clean20", -3);
    EXPECT_EQ(Missions::Progress(clean), 10);
    // The counter stands at 10, so a plain int sum would pass INT_MAX; the result has to be 20 and
    // the mission completes.
    Missions::Add("clean20", INT_MAX);  // capped at the target, no overflow
    EXPECT_EQ(Missions::Progress(clean), 20);
    EXPECT_EQ(completed, std::vector<std::string>{"clean20"});

    // Frozen once complete: one event only.
    Missions::Hit("flip1");
    Missions::Hit("flip1");
    EXPECT_EQ(Missions::Progress(M("flip1")), 1);
    EXPECT_EQ(completed.size(), 2u);

    Missions::Add("nope", 1);  // unknown ids are ignored
    EXPECT_FALSE(Prefs::HasKey("tw_m_nope"));
}

TEST_F(MissionsTest, HooksAndTheirThresholds) {
    Missions::OnCombo(4);
    Missions::OnSwingStreak(2);
    EXPECT_TRUE(completed.empty());
    Missions::OnCombo(5);
    Missions::OnSwingStreak(3);
    EXPECT_EQ(completed, (std::vector<std::string>{"combo5", "sun3"}));
}

// Judged flights as the athlete reports them, and the missions each one completes in order.
TEST_F(MissionsTest, TricksCompleteTheirMissionsInOrder) {
    struct Case {
        const char* what;
        TrickResult trick;
        std::vector<std::string> completes;
    };
    // Progress carries over from case to case, so each row lists only missions not completed by an
    // earlier one. The single full also has a back somersault and a twist, but the first row
    // already completed those. Angles are in degrees, negative for front: -1080 is three front
    // somersaults.
    const std::vector<Case> cases = {
        {"back double with a full twist: no \"full\", that needs one somersault",
         Tricks::Evaluate(720, 360, 0, 0.5f, 0, 0),
         {"flip1", "back1", "double", "twist"}},
        {"back single full", Tricks::Evaluate(360, 360, 0, 0, 0, 0.4f), {"full", "layout"}},
        {"star without a somersault", Tricks::Evaluate(0, 0, 0.3f, 0, 0, 0), {"star"}},
        {"front triple piked", Tricks::Evaluate(-1080, 0, 0, 0.1f, 0.9f, 0), {"triple", "pike"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the event list is cleared; the stored progress stays.
        completed.clear();
        Missions::OnTrick(c.trick);
        EXPECT_EQ(completed, c.completes);
    }
}

TEST_F(MissionsTest, FinishWithCrashesAndHighScore) {
    Missions::OnFinish(1, 3200);
    EXPECT_TRUE(Missions::Done(M("score3k")));
    EXPECT_FALSE(Missions::Done(M("nofall")));
    Missions::OnFinish(0, 2999);
    EXPECT_TRUE(Missions::Done(M("nofall")));
    EXPECT_EQ(completed, (std::vector<std::string>{"score3k", "nofall"}));
}

TEST_F(MissionsTest, AllNineFollowsCompletedCampaignTracks) {
    const Mission& all9 = M("all9");
    for (int map = 0; map < 3; ++map) {
        // Record comes first because OnFinish takes the all9 progress from the completed tracks in
        // the save. One crash and 500 points keep nofall and score3k from completing, so the event
        // list stays free for all9.
        SaveData::Record(map, 500, 1);
        Missions::OnFinish(1, 500);
    }
    EXPECT_EQ(Missions::Progress(all9), 3);
    SaveData::Record(10, 500, 3);  // the tutorial does not count
    Missions::OnFinish(1, 500);
    SaveData::Record(2, 900, 2);  // nor does a track finished again
    Missions::OnFinish(1, 900);
    EXPECT_EQ(Missions::Progress(all9), 3);
    EXPECT_TRUE(completed.empty());

    Prefs::Reload();  // steps are not flushed themselves; the next record's flush took them
    EXPECT_EQ(Missions::Progress(all9), 3);

    // Tracks 3 to 8 add six to the three already counted, reaching the target of 9 on the last
    // pass.
    for (int map = 3; map < 9; ++map) {
        SaveData::Record(map, 500, 1);
        Missions::OnFinish(1, 500);
    }
    EXPECT_TRUE(Missions::Done(all9));
    EXPECT_EQ(completed, std::vector<std::string>{"all9"});
}

}  // namespace
}  // namespace tw
