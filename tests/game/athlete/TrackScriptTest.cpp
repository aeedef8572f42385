// The committed track-0 script through the real executable: it finishes the track, and a bad
// script stops the run before it starts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
    int exitCode = -1;
    std::string err;
};

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "tw_track_" + std::to_string(getpid()) + "_" + name;
}

Outcome RunGame(std::vector<std::string> args) {
    const std::string errPath = Temp("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    args.insert(args.begin(), TW_EXE);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Outcome r;
    pid_t pid = 0;
    int rc = posix_spawn(&pid, TW_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << TW_EXE;
        return r;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.err = Slurp(errPath);
    std::remove(errPath.c_str());
    return r;
}

std::vector<std::string> Headless(const std::string& script, const std::string& report,
                                  const std::string& frames) {
    return {"--headless", "--map",       "0",          "--script",     script,
            "--fixed-dt", "0.016666668", "--frames",   frames,         "--report",
            report,       "--data-dir",  Temp("data"), "--server-url", "https://127.0.0.1:9"};
}

TEST(TrackScript, CommittedScriptFinishesTrackZero) {
    const std::string report = Temp("report.json");
    Outcome r =
        RunGame(Headless(std::string(TW_SOURCE_DIR) + "/scripts/track0.txt", report, "720"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    nlohmann::json j = nlohmann::json::parse(Slurp(report), nullptr, false);
    ASSERT_TRUE(j.is_object()) << Slurp(report);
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
    Outcome r = RunGame(Headless(script, report, "5"));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(std::filesystem::exists(report));
    std::remove(script.c_str());
}

}  // namespace
