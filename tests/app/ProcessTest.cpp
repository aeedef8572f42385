#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs the real game executable with stdout and stderr captured in files.
Outcome RunGame(const std::vector<std::string>& args) {
    // Unique names: ctest runs the tests of this program side by side.
    static int runs = 0;
    const std::string stem =
        ::testing::TempDir() + "tw_" + std::to_string(getpid()) + "_" + std::to_string(++runs);
    const std::string outPath = stem + ".out", errPath = stem + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> argv = {TW_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    Outcome r;
    pid_t pid = 0;
    int rc = posix_spawn(&pid, TW_EXE, &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << TW_EXE;
        return r;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return r;
}

TEST(ProcessTest, HeadlessFixedStepRunExitsCleanly) {
    const std::string data = ::testing::TempDir() + "tw_data_" + std::to_string(getpid());
    Outcome r = RunGame({"--headless", "--frames", "5", "--fixed-dt", "0.016", "--data-dir", data});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::filesystem::remove_all(data);
}

TEST(ProcessTest, HelpPrintsUsageAndExitsZero) {
    Outcome r = RunGame({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("--frames"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST(ProcessTest, BadOptionExitsTwoWithExactlyOneLine) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"},
                                                 {"--headless", "--frames", "x"},
                                                 {"--headless", "--fixed-dt", "0"},
                                                 {"--frames"},
                                                 {"--bad\noption"}}) {
        Outcome r = RunGame(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.back(), '\n');
        EXPECT_EQ(r.out, "") << "a failed start runs nothing";
    }
}

}  // namespace
