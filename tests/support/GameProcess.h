#pragma once
// Runs the real game executable, as a person or CI would, and captures what it says.
#include <string>
#include <vector>

namespace tw::test {

struct GameOutcome {
    /// The exit code, or 128 + the signal that ended the process.
    int ExitCode = -1;
    std::string Out, Err;
    /// The process was still running at the limit and was killed.
    bool Hung = false;
};

/// The configuration server of every test that names no other: nothing listens on this port
/// of this machine, so a fetch is refused at once and no test leaves the machine.
inline constexpr const char* LoopbackServer = "https://127.0.0.1:9";

/// Starts the tumblewick executable with args (no shell), waits for it and returns its exit
/// code and output. Without a --server-url in args the game is given LoopbackServer. Safe to
/// run side by side with other tests.
GameOutcome RunGame(const std::vector<std::string>& args);
/// The same, killing a process that runs longer than limitSeconds (one that hangs): a guard
/// so that a hang fails the test instead of stalling the suite, far above any normal run.
GameOutcome RunGame(const std::vector<std::string>& args, int limitSeconds);
/// The same with the user's languages set to languages (LANG, as a desktop sets it). The
/// others run with LANG=C.UTF-8, whatever the machine's: a first start's language is then
/// the default one.
GameOutcome RunGame(const std::vector<std::string>& args, int limitSeconds,
                    const std::string& languages);

/// Whether a run's stderr shows LeakSanitizer itself crashing at exit ("Tracer caught signal
/// 11"): a known, rare fault of the sanitizer's stop-the-world on a busy machine, no leak and
/// nothing the game did. Such a run says nothing about the game and is run again.
bool LeakCheckerCrashed(const std::string& err);
/// std::system(cmd) for a command whose stderr goes to errPath, run again (up to twice) when
/// only the leak checker crashed; the last run's status.
int SystemRetryingLeakChecker(const std::string& cmd, const std::string& errPath);

/// The whole file, or empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

}  // namespace tw::test
