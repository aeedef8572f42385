// A run sent from a scripted play (--share-run) and opened again (--ghost, --ghost-link) by the
// real executable: the file is the share button's, and the report says how it checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/File.h"
#include "game/core/RunFile.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TempDataDir.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::GameOutcome;
using test::RunGame;

class SentRunCommandLine : public DataDirTest {
protected:
    GameOutcome Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--fixed-dt", "0.016666668", "--data-dir",
                                   data.Dir(), "--server-url", "https://127.0.0.1:9"});
        return RunGame(args, 120);
    }
    // Track 0 played to its finish by its script, sent to `path`.
    GameOutcome PlayAndSend(const std::string& path) {
        return Run({"--frames", "900", "--map", "0", "--script",
                    std::string(TW_SOURCE_DIR) + "/scripts/track0.txt", "--share-run", path,
                    "--report", data.File("played.json")});
    }
    nlohmann::json Report(const std::string& path) {
        return nlohmann::json::parse(test::ReadWholeFile(path), nullptr, false);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(data.File(name), std::ios::binary | std::ios::trunc) << bytes;
        return data.File(name);
    }
    // The lines of stderr that are the game's own (a refused fetch may add one of its own).
    static int OwnLines(const std::string& err) {
        int lines = 0;
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);)
            lines += line.rfind("[RemoteConfig]", 0) != 0;
        return lines;
    }
};

TEST_F(SentRunCommandLine, AScriptedRunIsSentAsTheShareButtonSendsItAndRacesAsVerified) {
    const std::string sent = data.File("sent.twrun");
    GameOutcome played = PlayAndSend(sent);
    ASSERT_EQ(played.ExitCode, 0) << played.Err;
    EXPECT_NE(played.Out.find("tumblewick: run saved to " + sent), std::string::npos) << played.Out;
    const nlohmann::json report = Report(data.File("played.json"));
    ASSERT_TRUE(report.is_object());
    ASSERT_EQ(report["finished"], true);
    EXPECT_EQ(report["ghost"], "none");

    std::string bytes;
    ASSERT_TRUE(ReadFile(sent, bytes));
    RunRecord run;
    ASSERT_TRUE(RunFile::Decode(bytes, run));
    EXPECT_EQ(run.Track, 0);
    EXPECT_EQ(run.Score, report["total"].get<int>());
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(run.PoseCount(), 0u);  // controls only: the receiver rebuilds the poses
    // The same record the run kept as the track's best, sent as the share button sends it.
    std::string best;
    ASSERT_TRUE(ReadFile(data.File("best_run_0.twrun"), best));
    RunRecord kept;
    ASSERT_TRUE(RunFile::Decode(best, kept));
    EXPECT_EQ(bytes, RunFile::Encode(kept, false));

    // What the receiver makes of it, and of copies whose claims were changed and whose check
    // value was written again to match.
    struct Case {
        const char* name;
        void (*change)(RunRecord&);
        const char* mark;
    };
    const Case cases[] = {
        {"as sent", [](RunRecord&) {}, "verified"},
        {"score raised", [](RunRecord& r) { r.Score += 100; }, "unverified"},
        {"score lowered", [](RunRecord& r) { r.Score -= 1; }, "unverified"},
        {"finish later", [](RunRecord& r) { r.FinishStep += 1; }, "unverified"},
        {"another build", [](RunRecord& r) { r.Version = "0.0-elsewhere"; }, "other-version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRecord changed = run;
        c.change(changed);
        const std::string file = Write("changed.twrun", RunFile::Encode(changed, false));
        const std::string out = data.File("raced.json");
        fs::remove(out);
        GameOutcome raced = Run({"--frames", "5", "--ghost", file, "--report", out});
        ASSERT_EQ(raced.ExitCode, 0) << raced.Err;
        EXPECT_EQ(Report(out)["ghost"], c.mark);
    }
    // A link carries the same run.
    const std::string out = data.File("linked.json");
    GameOutcome linked =
        Run({"--frames", "5", "--ghost-link", RunFile::ToBase64Url(bytes), "--report", out});
    ASSERT_EQ(linked.ExitCode, 0) << linked.Err;
    EXPECT_EQ(Report(out)["ghost"], "verified");
}

// Nothing to send, or nowhere to put it: one line and exit code 1, and nothing written.
TEST_F(SentRunCommandLine, RunsThatDidNotFinishOrPlacesThatTakeNoFileAreOneLine) {
    fs::create_directory(data.File("folder"));
    struct Case {
        std::vector<std::string> args;
        std::string path, why;
    };
    const std::vector<Case> cases = {
        {{"--frames", "30", "--map", "0"}, data.File("short.twrun"), "the run did not finish"},
        // The crash script ends on the water, never at the finish.
        {{"--frames", "600", "--map", "0", "--script",
          std::string(TW_SOURCE_DIR) + "/web/test/crash0.txt"},
         data.File("crashed.twrun"),
         "the run did not finish"},
        // Free mode records no run.
        {{"--frames", "30", "--map", "9"}, data.File("free.twrun"), "the run did not finish"},
        {{"--frames", "30", "--map", "0"}, data.File("folder"), "folder"},
        {{"--frames", "30", "--map", "0"}, data.File("missing/run.twrun"), "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--share-run", c.path});
        GameOutcome r = Run(args);
        EXPECT_EQ(r.ExitCode, 1) << r.Err;
        EXPECT_EQ(OwnLines(r.Err), 1) << r.Err;
        EXPECT_NE(r.Err.find("tumblewick: cannot write the sent run"), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find(c.why), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
        if (c.path != data.File("folder")) {
            EXPECT_FALSE(fs::exists(c.path));
        }
    }
    EXPECT_TRUE(fs::is_directory(data.File("folder")));
}

}  // namespace
}  // namespace tw
