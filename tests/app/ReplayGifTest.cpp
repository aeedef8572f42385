// The replay saved as an animated GIF from the command line, read back by another program's
// GIF reader (Python's imaging library).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/support/GameProcess.h"
#include "tests/support/TempDataDir.h"

namespace tw {
namespace {

using test::GameOutcome;
using test::RunGame;

struct ShellRun {
    int Code = -1;
    std::string Out;
};

// A shell command's exit code and standard output; run again when that output shows only the
// leak checker crashing at exit.
ShellRun Shell(const std::string& cmd) {
    ShellRun r;
    for (int attempt = 0; attempt < 3; ++attempt) {
        r = {};
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return r;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.Out.append(buf, n);
        int status = pclose(p);
        r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        if (!test::LeakCheckerCrashed(r.Out)) break;
    }
    return r;
}

std::string Game(const std::string& args) {
    return std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + TW_EXE +
           "' --headless --server-url https://127.0.0.1:9 --data-dir '" + TW_BINARY_DIR +
           "/gif_data_" + std::to_string(::getpid()) + "' " + args;
}

bool HavePil() {
    return Shell("/usr/bin/python3 -c 'import PIL' 2>/dev/null").Code == 0;
}

TEST(ReplayGif, TheTrackScriptSavesSixSecondsThatAnotherReaderOpens) {
    if (!HavePil()) GTEST_SKIP() << "python3-pil is not installed (tools/setup brings it)";
    const std::string gif = std::string(TW_BINARY_DIR) + "/replay_track0.gif";
    std::filesystem::remove(gif);
    ShellRun r =
        Shell(Game("--map 0 --script '" + std::string(TW_SOURCE_DIR) +
                   "/scripts/track0.txt' --frames 540 --fixed-dt 0.016666667 --size 160x90 "
                   "--replay-gif '" +
                   gif + "' 2>&1"));
    ASSERT_EQ(r.Code, 0) << r.Out;
    EXPECT_NE(r.Out.find("replay saved to " + gif + " (150 frames)"), std::string::npos) << r.Out;
    for (const auto& e : std::filesystem::directory_iterator(TW_BINARY_DIR))
        EXPECT_NE(e.path().filename().string().rfind("replay_track0.gif.tmp-", 0), 0u) << e.path();

    // Frame count, size, timing and looping as the reader sees them; a few frames kept as PNG
    // to look at, and the mean brightness of each so that a blank or frozen film shows.
    const std::string py =
        "import sys\n"
        "from PIL import Image, ImageStat\n"
        "im = Image.open(sys.argv[1])\n"
        "print(im.format, im.size[0], im.size[1], im.n_frames, im.info.get('loop'))\n"
        "durations = set(); means = []\n"
        "for k in range(im.n_frames):\n"
        "    im.seek(k); durations.add(im.info.get('duration'))\n"
        "    rgb = im.convert('RGB'); means.append(sum(ImageStat.Stat(rgb).mean) / 3)\n"
        "    if k % 50 == 0 or k == im.n_frames - 1:\n"
        "        rgb.save(sys.argv[1] + '.%03d.png' % k)\n"
        "print(sorted(durations), int(min(means)), int(max(means)),\n"
        "      len(set(round(m, 1) for m in means)))\n";
    const std::string script = std::string(TW_BINARY_DIR) + "/read_gif.py";
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(py.c_str(), f);
    std::fclose(f);
    ShellRun read = Shell("/usr/bin/python3 '" + script + "' '" + gif + "' 2>&1");
    ASSERT_EQ(read.Code, 0) << read.Out;
    std::istringstream lines(read.Out);
    std::string format;
    int w = 0, h = 0, frames = 0, loop = -1;
    lines >> format >> w >> h >> frames >> loop;
    EXPECT_EQ(format, "GIF");
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 270);
    EXPECT_EQ(frames, 150);  // six seconds at 25 a second
    EXPECT_EQ(loop, 0);      // forever
    std::string durations;
    lines >> durations;
    EXPECT_EQ(durations, "[40]") << read.Out;
    int darkest = 0, brightest = 0, distinct = 0;
    lines >> darkest >> brightest >> distinct;
    EXPECT_GT(darkest, 40) << read.Out;  // a daylight track, never a black frame
    EXPECT_LT(brightest, 230) << read.Out;
    EXPECT_GT(distinct, 20) << read.Out;  // the camera moves with the athlete
}

// Standard error without the remote configuration's lines (the only other speaker).
std::string Complaints(const std::string& err) {
    std::istringstream in(err);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("[RemoteConfig] ", 0) != 0) out += line + "\n";
    return out;
}

TEST(ReplayGif, TooShortARunIsOneLineAndAFailingExit) {
    const std::string shortGif = std::string(TW_BINARY_DIR) + "/short.gif";
    ShellRun r =
        Shell(Game("--map 0 --frames 5 --fixed-dt 0.016666667 --size 160x90 --replay-gif '" +
                   shortGif + "' 2>&1 >/dev/null"));
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(Complaints(r.Out), "tumblewick: cannot write the replay GIF '" + shortGif +
                                     "': there is no replay to save\n");
    EXPECT_FALSE(std::filesystem::exists(shortGif));
}

// What may stand at the file's name, or at the name the writer once used beside it. Only
// nothing or a regular file is replaced; anything else is refused before the run is played
// (no statistics line: no frame ran) and stays exactly as it was, and so does a link's target.
class ReplayGifTarget : public DataDirTest {};

TEST_F(ReplayGifTarget, IsCheckedBeforeThePlayAndNothingElseIsReplacedOrWaitedOn) {
    namespace fs = std::filesystem;
    enum Plant { Nothing, File, LinkToFile, LinkToDevice, Fifo, Folder };
    struct Case {
        const char* what;
        const char* name;     // the GIF's name in the case's folder
        Plant plant;          // made before the run...
        const char* planted;  // ...under this name
        const char* why;      // the refusal, or "" when the GIF is saved
    } cases[] = {
        {"nothing", "x.gif", Nothing, "", ""},
        {"an older picture", "x.gif", File, "x.gif", ""},
        {"a link at the old temporary name", "x.gif", LinkToFile, "x.gif.part", ""},
        {"a FIFO at the old temporary name", "x.gif", Fifo, "x.gif.part", ""},
        {"a killed export's leftover", "x.gif", File, "x.gif.tmp-Ab12Cd", ""},
        {"a link to a file", "x.gif", LinkToFile, "x.gif", "a symbolic link is in the way"},
        // Stands for a device itself: no test writes to a real one.
        {"a link to a device", "x.gif", LinkToDevice, "x.gif", "a symbolic link is in the way"},
        {"a FIFO", "x.gif", Fifo, "x.gif", "not a regular file"},
        {"a folder", "x.gif", Folder, "x.gif", "a folder is in the way"},
        {"a missing folder", "missing/x.gif", Nothing, "", "No such file or directory"},
    };
    const mode_t umask = ::umask(0);
    ::umask(umask);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string dir = data.File("case" + std::to_string(i) + "/");
        fs::create_directory(dir);
        const std::string victim = dir + "victim", gif = dir + c.name, planted = dir + c.planted;
        std::ofstream(victim) << "precious";
        fs::file_type kind = fs::file_type::not_found;
        switch (c.plant) {
            case Nothing:
                break;
            case File:
                std::ofstream(planted) << "old";
                kind = fs::file_type::regular;
                break;
            case LinkToFile:
            case LinkToDevice:
                fs::create_symlink(c.plant == LinkToFile ? victim : "/dev/null", planted);
                kind = fs::file_type::symlink;
                break;
            case Fifo:
                ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0);
                kind = fs::file_type::fifo;
                break;
            case Folder:
                fs::create_directory(planted);
                std::ofstream(planted + "/inside") << "mine";
                kind = fs::file_type::directory;
                break;
        }

        // Far above a normal run: a writer that opens a FIFO waits for a reader forever.
        GameOutcome r = RunGame({"--headless", "--server-url", "https://127.0.0.1:9", "--data-dir",
                                 data.File("game"), "--map", "0", "--frames", "60", "--fixed-dt",
                                 "0.016666667", "--size", "160x90", "--stats", "--replay-gif", gif},
                                120);
        if (r.Hung) {
            ADD_FAILURE() << "still running after two minutes";
            continue;
        }
        if (*c.why) {
            EXPECT_EQ(r.ExitCode, 1) << r.Err;
            EXPECT_EQ(Complaints(r.Err),
                      "tumblewick: cannot write the replay GIF '" + gif + "': " + c.why + "\n");
            EXPECT_EQ(r.Out, "") << "the run was played";
        } else {
            EXPECT_EQ(r.ExitCode, 0) << r.Err;
            EXPECT_NE(r.Out.find("tumblewick: replay saved to " + gif + " ("), std::string::npos)
                << r.Out;
            EXPECT_EQ(fs::symlink_status(gif).type(), fs::file_type::regular);
            EXPECT_EQ(test::ReadWholeFile(gif).substr(0, 6), "GIF89a");
            // The player's picture, readable as any new file of theirs.
            EXPECT_EQ(fs::status(gif).permissions(), fs::perms(0666 & ~umask));
        }
        // What was planted stays what it was (a killed export's leftover goes), and so does
        // the file a link names.
        if (std::string(c.planted).find(".tmp-") != std::string::npos)
            kind = fs::file_type::not_found;
        if (c.plant != Nothing) {
            EXPECT_EQ(fs::symlink_status(planted).type(), kind);
        }
        if (c.plant == Folder) {
            EXPECT_EQ(test::ReadWholeFile(planted + "/inside"), "mine");
        }
        EXPECT_EQ(test::ReadWholeFile(victim), "precious");
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
}

}  // namespace
}  // namespace tw
