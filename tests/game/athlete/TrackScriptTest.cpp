// The committed campaign scripts through the real executable: each finishes its track with at
// least two stars, and still finishes when played with a person's timing (every event moved by
// up to 40 ms); the track-0 script scores exactly what its comment promises; a bad script stops
// the run before it starts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/GameProcess.h"

namespace {

using tw::test::GameOutcome;
using tw::test::RunGame;

// The process id in the name keeps test binaries that run at the same time off each other's files.
// Within one process the caller must pass a unique name.
std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "tw_track_" + std::to_string(getpid()) + "_" + name;
}

// Built from a compile-time source directory, so the tests can run from any working directory.
std::string ScriptPath(int map) {
    return std::string(TW_SOURCE_DIR) + "/scripts/track" + std::to_string(map) + ".txt";
}

// The fixed step is 1/60 s written as a float, which is why callers turn seconds into frames by
// multiplying by 60. The server address is a loopback one, so a run does not depend on a remote
// host.
std::vector<std::string> Headless(int map, const std::string& script, const std::string& report,
                                  const std::string& frames, const std::string& data) {
    return {"--headless",  "--map",        std::to_string(map),
            "--script",    script,         "--fixed-dt",
            "0.016666668", "--frames",     frames,
            "--report",    report,         "--data-dir",
            data,          "--server-url", "https://127.0.0.1:9"};
}

// Plays a script on a track and returns its report; null when the run gave none.
nlohmann::json PlayScript(int map, const std::string& script, const std::string& tag,
                          int frames = 1500) {
    // The tag names both the report and the data directory, so runs that overlap must have
    // different tags or they would read and delete each other's files.
    const std::string report = Temp(tag + ".json"), data = Temp(tag + "_data");
    GameOutcome r = RunGame(Headless(map, script, report, std::to_string(frames), data));
    // With exceptions switched off, a missing or malformed report parses to a discarded value,
    // which the is_object test below turns into a failure.
    nlohmann::json j = nlohmann::json::parse(tw::test::ReadWholeFile(report), nullptr, false);
    std::remove(report.c_str());
    std::filesystem::remove_all(data);
    if (r.ExitCode != 0 || !j.is_object()) {
        // ADD_FAILURE records the failure without returning, because the ASSERT macros cannot be
        // used in a function that returns a value. The null result lets the caller go on or stop.
        ADD_FAILURE() << tag << ": exit " << r.ExitCode << " " << r.Err;
        return nullptr;
    }
    return j;
}

struct Step {
    double time;
    std::string rest;  // "ACTION CONTROL"
};

// The script's steps in time order.
std::vector<Step> ReadSteps(const std::string& path) {
    // A file that cannot be opened yields no steps, which the caller asserts against.
    std::ifstream in(path);
    std::vector<Step> steps;
    for (std::string line; std::getline(in, line);) {
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream w(line);
        Step s;
        std::string action, control;
        // Lines without a time and two words, such as blank lines or pure comments, are dropped
        // here without an error. Words after the second are ignored.
        if (w >> s.time >> action >> control) steps.push_back({s.time, action + " " + control});
    }
    // The stable sort keeps events with equal times in file order, so a release and a press at one
    // instant do not swap.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return a.time < b.time; });
    return steps;
}

// The script with every event moved by its own random amount within ±jitter seconds.
std::string Jittered(const std::vector<Step>& steps, unsigned seed, double jitter) {
    // Seeding a fresh generator makes the same seed give the same script again within one build.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> shift(-jitter, jitter);
    std::ostringstream out;
    out << std::fixed << std::setprecision(4);
    // Each step draws its own shift, and times stop at zero. Lines stay in the original order
    // although their times may cross: with 0.040, steps at 1.00 and 1.05 can become 1.04 and 1.01.
    for (const Step& s : steps) out << std::max(0.0, s.time + shift(rng)) << " " << s.rest << "\n";
    return out.str();
}

class CampaignScript : public ::testing::TestWithParam<int> {};

TEST_P(CampaignScript, FinishesWithTwoStarsAndAtAPersonsTiming) {
    const int map = GetParam();
    // The skip has to come before the steps are read, since a track without a script would
    // otherwise fail the assertion on empty steps.
    if (!std::filesystem::exists(ScriptPath(map))) GTEST_SKIP() << "no script for this track";
    const std::vector<Step> steps = ReadSteps(ScriptPath(map));
    ASSERT_FALSE(steps.empty()) << ScriptPath(map);

    // Long enough for the last flight after the last event, not much more.
    const int frames = static_cast<int>((steps.back().time + 6.0) * 60.0);
    // A last event at 10 s gives (10 + 6) * 60 = 960 frames. The jittered runs reuse this count,
    // because 40 ms is small against the six spare seconds.
    nlohmann::json exact = PlayScript(map, ScriptPath(map), "exact" + std::to_string(map), frames);
    ASSERT_TRUE(exact.is_object());
    EXPECT_TRUE(exact["finished"].get<bool>()) << exact.dump();
    EXPECT_GE(exact["finish_stars"].get<int>(), 2) << exact.dump();

    constexpr int Seeds = 20;
    // Both vectors get their full size before the threads start and each worker writes only the
    // slot it drew, so no lock is needed.
    std::vector<nlohmann::json> runs(Seeds);
    std::vector<std::string> texts(Seeds);
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            // The atomic post-increment hands each index to one worker. A worker leaves when it
            // draws 20 or more.
            for (int i; (i = next++) < Seeds;) {
                const std::string tag = std::to_string(map) + "_" + std::to_string(i);
                const std::string script = Temp("s" + tag + ".txt");
                // Run 7 on track 3 uses seed 3007. The failure text prints only the 7, so add 1000
                // times the track to reproduce it.
                texts[i] = Jittered(steps, 1000u * map + i, 0.040);
                // The temporary stream closes at the end of this statement, so the script is fully
                // on disk before the game opens it.
                std::ofstream(script) << texts[i];
                runs[i] = PlayScript(map, script, "r" + tag, frames);
                std::remove(script.c_str());
            }
        });
    for (std::thread& t : workers) t.join();

    int finished = 0, twoStars = 0;
    std::ostringstream failures;
    for (int i = 0; i < Seeds; ++i) {
        const nlohmann::json& j = runs[i];
        // PlayScript has already recorded a failure for this run, so it is only kept out of the
        // counts.
        if (!j.is_object()) continue;
        if (j["finished"].get<bool>()) {
            ++finished;
            twoStars += j["finish_stars"].get<int>() >= 2;
        } else {
            failures << "\nseed " << i << ": " << j["popups"].dump() << "\n" << texts[i];
        }
    }
    RecordProperty("finished", finished);
    RecordProperty("two_stars", twoStars);
    std::printf("track %d: %d of %d finish, %d with two stars or more\n", map, finished, Seeds,
                twoStars);
    // Two of the twenty runs may miss the finish. The two-star count is reported but not required.
    EXPECT_GE(finished, 18) << "of " << Seeds << failures.str();
}

// The range excludes its end, so the tracks are 0 to 8.
INSTANTIATE_TEST_SUITE_P(Tracks, CampaignScript, ::testing::Range(0, 9),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return "Track" + std::to_string(i.param);
                         });

// Its comment promises a front somersault over each of the last three flights, banked on the
// finish: 100, 200 and 300 with the growing combo, 50 for the landing, 300 for the finish.
TEST(TrackScript, TrackZeroScoresWhatItsScriptSays) {
    nlohmann::json j = PlayScript(0, ScriptPath(0), "zero", 720);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["map"], 0);
    EXPECT_EQ(j["state"], "Standing");
    EXPECT_EQ(j["surface"], "Finish");
    EXPECT_GT(j["com_x"].get<double>(), 19.8);
    EXPECT_EQ(j["tricks"],
              (std::vector<std::string>{"Сальто вперёд", "Сальто вперёд", "Сальто вперёд"}));
    EXPECT_EQ(j["total"], 950);
    EXPECT_EQ(j["pending"], 0);
    EXPECT_TRUE(j["crashes"].empty()) << j["crashes"];
    EXPECT_EQ(j["popups"], (std::vector<std::string>{"Сальто вперёд", "Сальто вперёд",
                                                     "Сальто вперёд", "ЧИСТО!", "ФИНИШ!"}));
    EXPECT_EQ(j["best_trick"], "Сальто вперёд");
    EXPECT_TRUE(j["finished"].get<bool>());
    EXPECT_EQ(j["finish_stars"], 2);
    // The finish's physics step lies within the frame whose end the finish time is.
    ASSERT_TRUE(j["finish_step"].is_number_integer()) << j["finish_step"];
    const double stepEnd = j["finish_step"].get<int64_t>() * 0.016666668;
    EXPECT_GT(stepEnd, j["finish_time"].get<double>() - 0.017);
    EXPECT_LE(stepEnd, j["finish_time"].get<double>() + 1e-6);
    // Every part of the athlete where it stands at the end, about its centre of mass.
    const std::vector<std::string> parts = {"Pelvis",    "Torso",  "Head",  "UpperArm0",
                                            "LowerArm0", "Thigh0", "Shin0", "UpperArm1",
                                            "LowerArm1", "Thigh1", "Shin1"};
    ASSERT_EQ(j["bodies"].size(), parts.size()) << j["bodies"];
    for (size_t i = 0; i < parts.size(); ++i) {
        const nlohmann::json& b = j["bodies"][i];
        EXPECT_EQ(b["name"], parts[i]);
        EXPECT_NEAR(b["p"][0].get<double>(), j["com_x"].get<double>(), 1.0) << b;
        EXPECT_NEAR(b["p"][1].get<double>(), j["com_y"].get<double>(), 1.2) << b;
        double q2 = 0;
        for (const nlohmann::json& c : b["q"]) q2 += c.get<double>() * c.get<double>();
        EXPECT_NEAR(q2, 1.0, 1e-4) << b;
    }
}

TEST(TrackScript, BadLineIsReportedAndTheRunDoesNotStart) {
    const std::string script = Temp("bad.txt"), report = Temp("bad.json");
    std::ofstream(script) << "# fine so far\n1.0 press tuck\n2.0 jump tuck\n";
    GameOutcome r = RunGame(Headless(0, script, report, "5", Temp("bad_data")));
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("line 3"), std::string::npos) << r.Err;
    // One newline means the whole error is a single line.
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    EXPECT_FALSE(std::filesystem::exists(report));
    std::remove(script.c_str());
}

}  // namespace
