// The committed track-0 script through the real executable: it finishes the track, and a bad
// script stops the run before it starts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/GameProcess.h"

namespace {

using tw::test::GameOutcome;
using tw::test::RunGame;

std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "tw_track_" + std::to_string(getpid()) + "_" + name;
}

std::vector<std::string> Headless(const std::string& script, const std::string& report,
                                  const std::string& frames) {
    return {"--headless", "--map",       "0",          "--script",     script,
            "--fixed-dt", "0.016666668", "--frames",   frames,         "--report",
            report,       "--data-dir",  Temp("data"), "--server-url", "https://127.0.0.1:9"};
}

TEST(TrackScript, CommittedScriptFinishesTrackZero) {
    const std::string report = Temp("report.json");
    GameOutcome r =
        RunGame(Headless(std::string(TW_SOURCE_DIR) + "/scripts/track0.txt", report, "720"));
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    nlohmann::json j = nlohmann::json::parse(tw::test::ReadWholeFile(report), nullptr, false);
    ASSERT_TRUE(j.is_object()) << tw::test::ReadWholeFile(report);
    EXPECT_EQ(j["map"], 0);
    EXPECT_EQ(j["state"], "Standing");
    EXPECT_EQ(j["surface"], "Finish");
    EXPECT_GT(j["com_x"].get<double>(), 19.8);
    EXPECT_EQ(j["pending"], 0);
    ASSERT_FALSE(j["tricks"].empty());
    EXPECT_EQ(j["tricks"][0], "Сальто вперёд");
    EXPECT_GE(j["total"].get<int>(), 100 + 50 + 300);  // a trick, its bank, the finish
    EXPECT_TRUE(j["crashes"].empty()) << j["crashes"];
    EXPECT_EQ(j["best_trick"], "Сальто вперёд");
    std::remove(report.c_str());
    std::filesystem::remove_all(Temp("data"));
}

TEST(TrackScript, BadLineIsReportedAndTheRunDoesNotStart) {
    const std::string script = Temp("bad.txt"), report = Temp("bad.json");
    std::ofstream(script) << "# fine so far\n1.0 press tuck\n2.0 jump tuck\n";
    GameOutcome r = RunGame(Headless(script, report, "5"));
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("line 3"), std::string::npos) << r.Err;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    EXPECT_FALSE(std::filesystem::exists(report));
    std::remove(script.c_str());
}

}  // namespace
