// The replay saved as an animated GIF from the command line, read back by another program's
// GIF reader (Python's imaging library).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

namespace tw {
namespace {

struct ShellRun {
    int Code = -1;
    std::string Out;
};

// A shell command's exit code and standard output.
ShellRun Shell(const std::string& cmd) {
    ShellRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.Out.append(buf, n);
    int status = pclose(p);
    r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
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
    EXPECT_FALSE(std::filesystem::exists(gif + ".part"));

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

TEST(ReplayGif, ABadPathIsOneLineAndAFailingExit) {
    for (const std::string& bad :
         {std::string("/nonexistent-folder/x.gif"), std::string(TW_BINARY_DIR)}) {
        SCOPED_TRACE(bad);
        ShellRun r =
            Shell(Game("--map 0 --frames 60 --fixed-dt 0.016666667 --size 160x90 "
                       "--replay-gif '" +
                       bad + "' 2>&1 >/dev/null"));
        EXPECT_EQ(r.Code, 1);
        std::string err = Complaints(r.Out);
        EXPECT_EQ(err.rfind("tumblewick: cannot write the replay GIF '" + bad + "': ", 0), 0u)
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // Too short a run has nothing to save.
    const std::string shortGif = std::string(TW_BINARY_DIR) + "/short.gif";
    ShellRun r =
        Shell(Game("--map 0 --frames 5 --fixed-dt 0.016666667 --size 160x90 --replay-gif '" +
                   shortGif + "' 2>&1 >/dev/null"));
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(Complaints(r.Out), "tumblewick: cannot write the replay GIF '" + shortGif +
                                     "': there is no replay to save\n");
    EXPECT_FALSE(std::filesystem::exists(shortGif));
}

}  // namespace
}  // namespace tw
