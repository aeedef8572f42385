/*
 * Starts the game executable as a child process and turns its end into a GameOutcome. The RunGame
 * overloads fill in defaults and meet in one retry loop, which calls RunOnce again when the leak
 * checker itself crashed. RunOnce sends the child's stdout and stderr to temporary files, waits
 * for it or kills it at the limit, then reads the files back and removes them.
 * SystemRetryingLeakChecker applies the same retry to a shell command.
 */
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

#include <sys/wait.h>
#include <unistd.h>
#include <string_view>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace tw::test {

std::string ReadWholeFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool LeakCheckerCrashed(const std::string& err) {
    return err.find("LeakSanitizer has encountered a fatal error") != std::string::npos;
}

int SystemRetryingLeakChecker(const std::string& cmd, const std::string& errPath) {
    int status = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        status = std::system(cmd.c_str());
        // The command has to overwrite errPath, not append to it: crash text left from an earlier
        // attempt would make an ordinary failure look like another crash.
        if (status == 0 || !LeakCheckerCrashed(ReadWholeFile(errPath))) break;
    }
    return status;
}

namespace {

GameOutcome RunOnce(const std::vector<std::string>& args, int limitSeconds,
                    const std::string& languages);

}  // namespace

GameOutcome RunGame(const std::vector<std::string>& args) {
    return RunGame(args, 0);
}

GameOutcome RunGame(const std::vector<std::string>& args, int limitSeconds) {
    return RunGame(args, limitSeconds, "C.UTF-8");
}

GameOutcome RunGame(const std::vector<std::string>& args, int limitSeconds,
                    const std::string& languages) {
    GameOutcome r;
    for (int attempt = 0; attempt < 3; ++attempt) {
        r = RunOnce(args, limitSeconds, languages);
        // A hung run is final, since repeating it could cost the whole limit again. If the third
        // attempt crashes too, its outcome is returned as it is.
        if (r.Hung || !LeakCheckerCrashed(r.Err)) break;
    }
    return r;
}

namespace {

GameOutcome RunOnce(const std::vector<std::string>& args, int limitSeconds,
                    const std::string& languages) {
    // Unique names: ctest runs tests of one program side by side.
    static std::atomic<int> runs{0};
    const std::string stem =
        ::testing::TempDir() + "tw_run_" + std::to_string(getpid()) + "_" + std::to_string(++runs);
    const std::string outPath = stem + ".out", errPath = stem + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With files in place of pipes there is nothing to drain while the child runs, so it cannot
    // block on a full pipe.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> argv = {TW_EXE};
    // In front, so that the run's own arguments still end the command line as they would.
    if (std::find(args.begin(), args.end(), "--server-url") == args.end())
        argv.insert(argv.end(), {"--server-url", LoopbackServer});
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // These pointers lead into the strings of argv, which must not change until the spawn: a
    // reallocation would leave them dangling.
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    // This process's environment with the languages replaced.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view v = *e;
        if (!v.starts_with("LANG=") && !v.starts_with("LANGUAGE=")) env.emplace_back(v);
    }
    env.push_back("LANG=" + languages);
    std::vector<char*> cenv;
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    GameOutcome r;
    pid_t pid = 0;
    int rc = posix_spawn(&pid, TW_EXE, &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << TW_EXE;
        return r;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    for (;;) {
        // Without a limit this blocks, so done is never 0 and the deadline goes unused. With one
        // it returns 0 while the child runs, and the loop polls every 20 ms. An interrupted wait
        // is tried again.
        pid_t done = waitpid(pid, &status, limitSeconds > 0 ? WNOHANG : 0);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        if (done == 0 && std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            r.Hung = true;
            // Collects the killed child, so that no zombie stays behind and status holds the
            // signal: SIGKILL is 9, so ExitCode becomes 137.
            waitpid(pid, &status, 0);
            break;
        }
        if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.Out = ReadWholeFile(outPath);
    r.Err = ReadWholeFile(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return r;
}

}  // namespace

}  // namespace tw::test
