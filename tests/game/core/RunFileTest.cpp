/*
 * Checks that a recorded run survives packing into bytes and unpacking, and that damaged or
 * impossible input is turned away. One helper builds the same synthetic run by stepping an input
 * state through the recorder; the tests then encode and decode it, feed its events back, or spoil
 * it first. Many expected values follow from that helper's numbers, so changing its steps, scores
 * or poses means changing the checks too. The last tests leave the bytes aside and look at the
 * record itself: its limits and its lookups by time.
 */
#include "game/core/RunFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace tw {
namespace {

// A small run as recording makes one: a few control changes, two bankings, poses.
RunRecord Sample(int poses = 40) {
    RunRecord r;
    // Three different numbers, so that two fields swapped in the encoding would show up.
    r.Track = 3;
    r.GravityIndex = 2;
    r.SlowIndex = 1;
    r.Version = "0.2";
    InputState in;
    for (uint32_t s = 0; s < 600; ++s) {
        if (s == 60) in.Set(Ctl::Tuck, true);
        if (s == 61) in.Set(Ctl::Tuck, false);
        if (s == 130) in.Set(Ctl::Straight, true);
        // Held is written directly here, without Set; the release must still be recorded as an
        // event.
        if (s == 150) in.Held[static_cast<size_t>(Ctl::Straight)] = false;
        if (s == 200) in.Bump(InputState::Index(Ctl::Grab));  // a tap within one frame
        r.RecordStep(in);
    }
    // The second argument is the running total, not a gain: the last one equals the final Score
    // set below.
    r.AddScore(3.5f, 400);
    r.AddScore(9.0f, 1250);
    Vec3 pos[RunRecord::Bones];
    Quat rot[RunRecord::Bones];
    for (int k = 0; k < poses; ++k) {
        for (int i = 0; i < RunRecord::Bones; ++i) {
            pos[i] = Vec3(0.1f * static_cast<float>(k), 1.0f + 0.01f * static_cast<float>(i), 0);
            rot[i] = glm::angleAxis(0.05f * static_cast<float>(k + i), Vec3(0, 0, 1));
        }
        // Pose k is stamped 0.025 * k with bone 0 at x = 0.1 * k, so the default 40 poses end at
        // 0.975 s with x = 3.9.
        r.AddPose(0.025f * static_cast<float>(k), pos, rot);
    }
    r.Score = 1250;
    r.FinishStep = 540;
    return r;
}

TEST(RunFile, RoundTripKeepsEveryFieldWithOrWithoutPoses) {
    const RunRecord r = Sample();
    ASSERT_EQ(r.Events.size(), 5u) << "tuck down and up, straight down and up, the grab tap";
    RunRecord back;
    std::string why;
    ASSERT_TRUE(RunFile::Decode(RunFile::Encode(r, true), back, &why)) << why;
    EXPECT_TRUE(back.SameAs(r));

    const std::string sent = RunFile::Encode(r, false);
    EXPECT_LT(sent.size(), 200u) << "a sent run is a few bytes an event";
    // back still holds the poses of the first decode, so the zero count below also shows that
    // Decode replaces old contents.
    ASSERT_TRUE(RunFile::Decode(sent, back, &why)) << why;
    EXPECT_EQ(back.PoseCount(), 0);
    EXPECT_EQ(back.Events, r.Events);
    EXPECT_EQ(back.Scores, r.Scores);
    EXPECT_EQ(back.Score, 1250);
    EXPECT_EQ(back.FinishStep, 540);
    EXPECT_EQ(back.Track, 3);
    EXPECT_EQ(back.GravityIndex, 2);
    EXPECT_EQ(back.SlowIndex, 1);
    EXPECT_EQ(back.Version, "0.2");
}

TEST(RunFile, PlayingTheEventsBackGivesTheControlsTheAthleteSaw) {
    const RunRecord r = Sample();
    InputState seen, played;
    // Declared outside the loop, like played, because both carry over from one step to the next.
    size_t cursor = 0;
    for (uint32_t s = 0; s < 600; ++s) {
        if (s == 60) seen.Set(Ctl::Tuck, true);
        if (s == 61) seen.Set(Ctl::Tuck, false);
        if (s == 130) seen.Set(Ctl::Straight, true);
        if (s == 150) seen.Held[static_cast<size_t>(Ctl::Straight)] = false;
        if (s == 200) seen.Bump(InputState::Index(Ctl::Grab));
        r.Feed(s, cursor, played);
        ASSERT_EQ(played.Held, seen.Held) << "step " << s;
        ASSERT_EQ(played.Presses, seen.Presses) << "step " << s;
    }
}

TEST(RunFile, EveryCutAndEveryFlippedByteIsRefused) {
    const std::string bytes = RunFile::Encode(Sample(3), true);
    RunRecord out;
    // Starts with the empty string and stops one byte short of the whole file, which would be
    // valid.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::string why;
        ASSERT_FALSE(RunFile::Decode(bytes.substr(0, n), out, &why)) << "cut at " << n;
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(out.Events.size(), 0u);
    }
    std::mt19937 rng(23);
    for (int k = 0; k < 2000; ++k) {
        std::string b = bytes;
        const size_t at = rng() % b.size();
        // The mask is 1 to 255, never 0, so the byte is certain to change: 0x41 with mask 1
        // becomes 0x40.
        b[at] = static_cast<char>(b[at] ^ static_cast<char>(1 + rng() % 255));
        ASSERT_FALSE(RunFile::Decode(b, out)) << "flip at " << at;
    }
}

// Hostile contents with a correct check value: each must be refused for what it is.
TEST(RunFile, HostileRunsAreRefusedWithAReason) {
    struct Case {
        const char* name;
        std::function<void(RunRecord&)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"free mode", [](RunRecord& r) { r.Track = 9; }, "no such track"},
        {"no such track", [](RunRecord& r) { r.Track = 40; }, "no such track"},
        {"gravity level", [](RunRecord& r) { r.GravityIndex = 6; }, "gravity"},
        {"longer than three minutes", [](RunRecord& r) { r.Steps = RunRecord::MaxSteps + 1; },
         "three minutes"},
        {"finish after the end", [](RunRecord& r) { r.FinishStep = 601; }, "finish"},
        {"negative score", [](RunRecord& r) { r.Score = -5; }, "score"},
        {"event past the end", [](RunRecord& r) { r.Events.back().Step = 600; }, "control"},
        {"events out of order", [](RunRecord& r) { r.Events[0].Step = 500; }, "control"},
        {"unknown control", [](RunRecord& r) { r.Events[0].Control = 6; }, "control"},
        {"a million events",
         [](RunRecord& r) {
             // These events all sit at step 0, but the refusal expected is for size, not for a bad
             // control.
             r.Events.assign(1'000'000, RunRecord::Event{0, 0, 1, 1});
         },
         "too large"},
        {"score change in the far future", [](RunRecord& r) { r.Scores[0].T = 1e6f; }, "score"},
        {"pose at infinity", [](RunRecord& r) { r.PosePos[5].y = 1e30f; }, "pose"},
        {"poses out of order", [](RunRecord& r) { r.PoseT[2] = 0; }, "poses"},
        {"version with a line break", [](RunRecord& r) { r.Version = "0.2\nrm"; }, "version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh run for each case, so one spoiling doesn't leak into the next; five poses are
        // enough for the indices the cases touch.
        RunRecord r = Sample(5);
        c.spoil(r);
        RunRecord out;
        std::string why;
        EXPECT_FALSE(RunFile::Decode(RunFile::Encode(r, true), out, &why));
        // Matching part of the message makes sure the run was refused for the intended fault, not
        // for another one met earlier.
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    RunRecord out;
    std::string why;
    // One byte over the limit. Its message is not checked; the next call's is.
    EXPECT_FALSE(RunFile::Decode(std::string(RunFile::MaxBytes() + 1, 'T'), out, &why));
    EXPECT_FALSE(RunFile::Decode("GIF89a....", out, &why));
    EXPECT_EQ(why, "not a run file");
}

TEST(RunFile, Base64UrlRoundTripsAndRefusesOtherText) {
    std::mt19937 rng(7);
    // Lengths 0 to 39 cover the empty input and every remainder modulo 3, where the last base64
    // group differs.
    for (size_t n = 0; n < 40; ++n) {
        std::string b(n, '\0');
        for (char& c : b) c = static_cast<char>(rng());
        const std::string t = RunFile::ToBase64Url(b);
        EXPECT_EQ(
            t.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
        std::string back;
        ASSERT_TRUE(RunFile::FromBase64Url(t, back)) << n;
        EXPECT_EQ(back, b);
    }
    std::string out;
    // Plus, slash and padding belong to ordinary base64; a lone character carries six bits, too
    // few for a byte.
    for (const char* bad : {"ab+c", "ab/c", "abc=", "a", "ab c", "ab\n"})
        EXPECT_FALSE(RunFile::FromBase64Url(bad, out)) << bad;
}

TEST(RunRecord, StopsGrowingWhenFullAndKeepsWhatItHas) {
    RunRecord r;
    r.Reserve();
    InputState in;
    for (uint32_t s = 0; s < RunRecord::MaxSteps + 100; ++s) {
        // Even steps hold and odd steps release, starting from not held, so step 0 is already a
        // change.
        in.Held[0] = (s % 2) == 0;  // a change every step: the event room fills first
        r.RecordStep(in);
    }
    EXPECT_EQ(r.Steps, RunRecord::MaxSteps);
    EXPECT_EQ(r.Events.size(), size_t{RunRecord::MaxEvents});
    EXPECT_TRUE(r.Truncated());
}

TEST(RunRecord, BankedScoreAndPoseFollowTheClock) {
    const RunRecord r = Sample();
    struct At {
        float t;
        int banked;
    };
    // Times just before and exactly at a banking pin the boundary: 3.49 still gives 0, while 3.5
    // gives 400.
    for (At a :
         {At{0, 0}, At{3.49f, 0}, At{3.5f, 400}, At{8.9f, 400}, At{9.0f, 1250}, At{100, 1250}})
        EXPECT_EQ(r.BankedAt(a.t), a.banked) << a.t;
    Vec3 pos[RunRecord::Bones];
    Quat rot[RunRecord::Bones];
    // 0.0375 lies midway between the poses at 0.025 and 0.05, whose x values are 0.1 and 0.2.
    ASSERT_TRUE(r.PoseAt(0.0375f, pos, rot));
    EXPECT_NEAR(pos[0].x, 0.15f, 1e-5f) << "half way between the second and third pose";
    ASSERT_TRUE(r.PoseAt(99.0f, pos, rot));
    EXPECT_NEAR(pos[0].x, 3.9f, 1e-5f) << "held at the last pose";
    // A time before the first pose still succeeds and gives that first pose, with x = 0.
    ASSERT_TRUE(r.PoseAt(-1.0f, pos, rot));
    EXPECT_NEAR(pos[0].x, 0.0f, 1e-5f);
}

}  // namespace
}  // namespace tw
