// The executable against odd inputs a person or a script may hand it: device files, FIFOs and
// folders as scripts, screenshot paths that are no files, frames too large for the GL context.
// Each is one line on stderr and a non-zero exit, quickly, and nothing outside is touched.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sstream>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

// The tests prepare odd files in the fixture's data folder, run the game on them and judge it by
// exit code, output and what is left on disk.
class HostileInput : public DataDirTest {
protected:
    // The shared arguments go in front of the test's own, so the sent-runs test's second
    // --fixed-dt comes after the 0.02 here. The loopback server address keeps the remote
    // document's fetch on this machine.
    GameOutcome Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--fixed-dt", "0.02", "--data-dir", data.Dir(),
                                   "--server-url", "https://127.0.0.1:9"});
        return RunGame(args);
    }
    // Checks a refusal: the given code, empty standard output and exactly one stderr line besides
    // those starting with [RemoteConfig]. The expected text may stand anywhere in stderr.
    static void ExpectOneLine(const GameOutcome& r, int code, const std::string& has) {
        EXPECT_EQ(r.ExitCode, code) << r.Err;
        // The remote document's fetch may fail within the run's frames and say so too.
        int lines = 0;
        std::istringstream in(r.Err);
        // With position 0, rfind can match only at the start, so a line without the prefix adds 1
        // and one with it adds 0.
        for (std::string line; std::getline(in, line);)
            lines += line.rfind("[RemoteConfig]", 0) != 0;
        EXPECT_EQ(lines, 1) << r.Err;
        EXPECT_NE(r.Err.find(has), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
    }
};

TEST_F(HostileInput, ScriptsMustBeRegularFilesOfSaneSize) {
    // Nothing writes to this FIFO, so a plain blocking open for reading would hang; /dev/zero
    // below would instead supply bytes without end. Both must be turned down by file type.
    ASSERT_EQ(::mkfifo(data.File("fifo").c_str(), 0600), 0);
    fs::create_directory(data.File("folder"));
    // 2 << 20 is 2097152 bytes, twice the 1048576 the refusal names.
    std::ofstream(data.File("huge.txt")) << std::string(size_t{2} << 20, '#');
    const std::pair<std::string, std::string> cases[] = {
        {"/dev/zero", "not a regular file"},
        {data.File("fifo"), "not a regular file"},
        {data.File("folder"), "a folder, not a file"},
        {data.File("huge.txt"), "larger than 1048576 bytes"},
        {data.File("missing.txt"), "No such file or directory"},
    };
    for (const auto& [path, why] : cases) {
        SCOPED_TRACE(path);
        GameOutcome r = Run({"--frames", "5", "--map", "0", "--script", path});
        ExpectOneLine(r, 2, "cannot read the script '" + path + "': " + why);
    }
}

TEST_F(HostileInput, ScreenshotPathsThatAreNoFilesAreLeftAlone) {
    ASSERT_EQ(::mkfifo(data.File("fifo").c_str(), 0600), 0);
    fs::create_directory(data.File("folder"));
    // A file inside the folder shows afterwards whether the folder was emptied or replaced.
    std::ofstream(data.File("folder/mine")) << "mine";
    for (const char* name : {"fifo", "folder", "missing/shot.png"}) {
        SCOPED_TRACE(name);
        GameOutcome r = Run({"--frames", "1", "--size", "32x32", "--screenshot", data.File(name)});
        ExpectOneLine(r, 1, "cannot write the screenshot");
    }
    // A writer that renames a finished temporary file over its target would turn the FIFO into a
    // regular file, which this catches.
    EXPECT_EQ(fs::status(data.File("fifo")).type(), fs::file_type::fifo);
    std::string mine;
    EXPECT_TRUE(ReadFile(data.File("folder/mine"), mine));
    EXPECT_EQ(mine, "mine");
}

TEST_F(HostileInput, ReportsGoToFilesOrPipesAndNeverWaitOrClobber) {
    ASSERT_EQ(::mkfifo(data.File("fifo").c_str(), 0600), 0);  // nobody reads it
    fs::create_directory(data.File("folder"));
    // A non-blocking open for writing fails with ENXIO, "No such device or address", on a FIFO
    // without a reader; a blocking one would wait for a reader that never comes.
    const std::pair<std::string, std::string> cases[] = {
        {data.File("fifo"), "No such device or address"},
        {data.File("folder"), "a folder is in the way"},
        {data.File("missing/report.json"), "No such file or directory"},
    };
    for (const auto& [path, why] : cases) {
        SCOPED_TRACE(path);
        GameOutcome r = Run({"--frames", "2", "--map", "0", "--report", path});
        ExpectOneLine(r, 1, "cannot write the report '" + path + "': " + why);
    }
    EXPECT_EQ(fs::status(data.File("fifo")).type(), fs::file_type::fifo);

    // A file is replaced whole; nothing else is left beside it.
    std::ofstream(data.File("report.json")) << "old";
    GameOutcome r = Run({"--frames", "2", "--map", "0", "--report", data.File("report.json")});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    std::string text;
    ASSERT_TRUE(ReadFile(data.File("report.json"), text));
    EXPECT_NE(text.find("\"map\":0,"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
    // A leftover temporary would carry .tmp- in its name; subfolders aren't searched.
    for (const auto& e : fs::directory_iterator(data.Dir()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos);
}

TEST_F(HostileInput, FramesTheContextCannotHoldAreRefusedWithItsLimit) {
    const std::string png = data.File("big.png");
    GameOutcome r = Run({"--frames", "2", "--size", "16384x16384", "--screenshot", png});
    EXPECT_EQ(r.ExitCode, 2) << r.Err;
    // The limit differs between GL drivers, so the expected text stops just before it. The test
    // counts on a context that cannot hold this size.
    EXPECT_NE(r.Err.find("tumblewick: --size 16384x16384 does not fit this GL context (at most "),
              std::string::npos)
        << r.Err;
    EXPECT_FALSE(fs::exists(png)) << "no black picture";
}

// Count of lines starting with prefix.
int LinesStarting(const std::string& text, const std::string& prefix) {
    int n = 0;
    // In "a\nb" the start moves from 0 to 2 and the missing newline ends the loop; in "a\n" it
    // reaches 2, the size, so no empty last line is looked at.
    for (size_t at = 0; at < text.size();) {
        size_t nl = text.find('\n', at);
        if (text.compare(at, prefix.size(), prefix) == 0) ++n;
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    return n;
}

TEST_F(HostileInput, ADataFolderThatCannotHoldSavesIsSaidOnceAndTheRunGoesOn) {
    // A regular file as a path component makes anything below it fail with ENOTDIR, even for root,
    // which permission bits would not ensure.
    std::ofstream(data.File("blocker")) << "a file where the folder should be";
    const std::string script = std::string(TW_SOURCE_DIR) + "/scripts/track0.txt";
    // The script finishes the track: its results are saved (and fail to be).
    GameOutcome r = RunGame({"--headless", "--fixed-dt", "0.016666668", "--frames", "720", "--map",
                             "0", "--script", script, "--data-dir", data.File("blocker/sub"),
                             "--server-url", "https://127.0.0.1:9"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(LinesStarting(r.Err, "[Prefs] cannot save progress in " + data.File("blocker/sub/") +
                                       ": Not a directory; the game goes on without saving"),
              1)
        << r.Err;
    // The count above needs the full message; this one takes in all [Prefs] lines, so a second
    // complaint in other words fails too.
    EXPECT_EQ(LinesStarting(r.Err, "[Prefs] "), 1) << r.Err;
}

TEST_F(HostileInput, DamagedPreferencesAreSaidOnceAndWhatChecksOutIsKept) {
    // A store torn in the middle of its only line.
    std::ofstream(data.File("prefs.txt"), std::ios::trunc) << "tumblewick-prefs 2\ntw_best_0=9";
    GameOutcome r = Run({"--frames", "2"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(LinesStarting(r.Err, "[Prefs] prefs.txt is damaged; kept aside as " + data.Dir() +
                                       "prefs.txt.damaged-"),
              1)
        << r.Err;
    EXPECT_EQ(LinesStarting(r.Err, "[Prefs] "), 1) << r.Err;
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// Sent runs from anywhere: each bad one is one line and exit code 2 before any play; a good
// one races on its track and says nothing.
TEST_F(HostileInput, SentRunsThatAreNoRunsAreOneLineAndNothingElse) {
    // A real finished run supplies the valid record that most of the bad files below are made
    // from; 720 frames at 1/60 s are 12 seconds of play.
    GameOutcome played = Run({"--fixed-dt", "0.016666668", "--frames", "720", "--map", "0",
                              "--script", std::string(TW_SOURCE_DIR) + "/scripts/track0.txt"});
    ASSERT_EQ(played.ExitCode, 0) << played.Err;
    std::string bytes;
    ASSERT_TRUE(ReadFile(data.File("best_run_0.twrun"), bytes));
    RunRecord best;
    ASSERT_TRUE(RunFile::Decode(bytes, best));
    // Returns the path so that the case table can create its files while it is being built, before
    // the loop's first run.
    auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(data.File(name), std::ios::binary) << content;
        return data.File(name);
    };
    const std::string sent = write("sent.twrun", RunFile::Encode(best, false));
    RunRecord longer = best;
    // Steps alone is changed and the record encoded anew, so the length is what must be refused.
    longer.Steps = RunRecord::MaxSteps * 10;
    RunRecord million = best;
    million.Events.assign(1'000'000, RunRecord::Event{1, 0, 1, 1});
    RunRecord wrongTrack = best;
    wrongTrack.Track = 9;
    const std::string cut = RunFile::Encode(best, false);
    // All of these exit with 2, so the reason text is what tells a refusal by the right check from
    // one by another. The cut file keeps the first half of a valid one, say 50 of 100 bytes.
    const std::pair<std::string, std::string> cases[] = {
        {write("cut.twrun", cut.substr(0, cut.size() / 2)), "damaged"},
        {write("long.twrun", RunFile::Encode(longer, false)), "longer than three minutes"},
        {write("million.twrun", RunFile::Encode(million, false)), "larger than"},
        {write("free.twrun", RunFile::Encode(wrongTrack, false)), "no such track"},
        {write("picture.twrun", "GIF89a not a run at all"), "not a run file"},
        {"/dev/zero", "not a regular file"},
        {data.File("missing.twrun"), "No such file or directory"},
    };
    for (const auto& [path, why] : cases) {
        SCOPED_TRACE(path);
        ExpectOneLine(Run({"--frames", "5", "--ghost", path}), 2, why);
    }
    // The file is good here; the clash with --map 1 is what refuses it. The same file without
    // --map runs below.
    ExpectOneLine(Run({"--frames", "5", "--map", "1", "--ghost", sent}), 2,
                  "a run of track 0, not of --map 1");

    GameOutcome raced =
        Run({"--frames", "60", "--ghost", sent, "--report", data.File("report.json")});
    EXPECT_EQ(raced.ExitCode, 0) << raced.Err;
    // Stderr need not be empty, as [RemoteConfig] lines may still appear.
    EXPECT_EQ(raced.Err.find("tumblewick:"), std::string::npos) << raced.Err;
}

}  // namespace
}  // namespace tw
