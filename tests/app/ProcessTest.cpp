/*
 * Starts the game through RunGame and checks what a caller of the command sees: exit code,
 * standard output and standard error. A short headless run and --help have to end with 0, wrong
 * arguments with 2. Each run gives its own outcome, so the cases don't depend on each other.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/GameProcess.h"

namespace tw {
namespace {

using test::GameOutcome;
using test::RunGame;

TEST(ProcessTest, HeadlessFixedStepRunExitsCleanly) {
    // The process id keeps test processes running at the same time out of each other's data
    // folder.
    const std::string data = ::testing::TempDir() + "tw_data_" + std::to_string(getpid());
    GameOutcome r =
        RunGame({"--headless", "--frames", "5", "--fixed-dt", "0.016", "--data-dir", data});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    // The remote configuration is the only thing that logs; nothing else may speak.
    std::istringstream lines(r.Err);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("[RemoteConfig] ", 0), 0u) << line;
    std::filesystem::remove_all(data);
}

TEST(ProcessTest, HelpPrintsUsageAndExitsZero) {
    GameOutcome r = RunGame({"--help"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Out.find("--frames"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Err, "");
}

TEST(ProcessTest, BadOptionExitsTwoWithExactlyOneLine) {
    // Only the first row names its type; the list's element type is deduced from it, so it has to
    // stay spelled out.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"},
                                                 {"--headless", "--frames", "x"},
                                                 {"--headless", "--fixed-dt", "0"},
                                                 {"--frames"},
                                                 {"--headless", "--quality", "ultra"},
                                                 {"--bad\noption"}}) {
        GameOutcome r = RunGame(args);
        EXPECT_EQ(r.ExitCode, 2) << args[0];
        // Calling back() on an empty string is undefined, so an empty text stops the test here.
        ASSERT_FALSE(r.Err.empty());
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
        EXPECT_EQ(r.Err.back(), '\n');
        EXPECT_EQ(r.Out, "") << "a failed start runs nothing";
    }
}

}  // namespace
}  // namespace tw
