// Start-up: from process start to the end of the first frame, headless (the whole game manager
// creation: camera, sun, synthesised sounds, remote cache, the menu).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

void BM_StartupToFirstFrame(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "tw-startup-bench").string();
    std::vector<std::string> args = {
        TW_EXE, "--headless",   "--frames",           "1", "--fixed-dt", "0.016", "--data-dir",
        dir,    "--server-url", "https://127.0.0.1:9"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, TW_EXE, nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start the game");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game failed");
            return;
        }
    }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace
