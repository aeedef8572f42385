/*
 * Checks the rendering options twice: first by parsing argument lists in process, then by running
 * the built executable through the shell. The runs leave a picture, statistics and error output in
 * one scratch folder, and the test reads those files back. The later runs reuse the same paths, so
 * their order and the removal of old output matter.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Options.h"
#include "tests/support/GameProcess.h"

namespace tw {
namespace {

TEST(RenderOptions, SizeScreenshotAndStatsParse) {
    ParseResult r = ParseOptions({"--size", "640x360", "--screenshot", "out.png", "--stats"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.width, 640);
    EXPECT_EQ(r.options.height, 360);
    EXPECT_EQ(r.options.screenshot, "out.png");
    EXPECT_TRUE(r.options.stats);
    ParseResult d = ParseOptions({});
    EXPECT_EQ(d.options.width, 1280) << "landscape by default";
    EXPECT_EQ(d.options.height, 720);
    EXPECT_NE(Usage().find("--screenshot"), std::string::npos);
}

TEST(RenderOptions, MalformedValuesAreOneLineErrors) {
    // The number parsing has to be stricter than strtol, which would accept the leading blank in "
    // 6x5" and the sign in "+6x5". "0x360" is a zero width here, not a hexadecimal number.
    const std::vector<std::vector<std::string>> bad = {
        {"--size"},          {"--size", "640"},   {"--size", "x360"},   {"--size", "640x"},
        {"--size", "0x360"}, {"--size", "640x0"}, {"--size", "-6x5"},   {"--size", "6x-5"},
        {"--size", "6x5x4"}, {"--size", " 6x5"},  {"--size", "+6x5"},   {"--size", "99999x5"},
        {"--size", "axb"},   {"--screenshot"},    {"--screenshot", ""},
    };
    for (const auto& args : bad) {
        ParseResult r = ParseOptions(args);
        // A list holding just the option has no args[1] to print.
        std::string shown = args.size() > 1 ? args[1] : "";
        EXPECT_NE(r.error, "") << args[0] << " '" << shown << "'";
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
        // The message must name the option at fault.
        EXPECT_NE(r.error.find(args[0]), std::string::npos) << r.error;
    }
}

// The quoted executable with the loopback server in front of a run's own arguments.
std::string Game() {
    // There is no trailing space, so what callers append must begin with one.
    return std::string("'") + TW_EXE + "' --server-url " + test::LoopbackServer;
}

// A file that can't be opened gives an empty string, which the size checks below turn into a
// failure.
std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(RenderCommandLine, HeadlessScreenshotAndStats) {
    std::string dir = std::string(TW_BINARY_DIR) + "/app_render_test";
    std::system(("mkdir -p '" + dir + "'").c_str());
    std::string png = dir + "/shot.png", out = dir + "/stats.txt", err = dir + "/stderr.txt";
    // A picture left by an earlier run would otherwise pass for this one's.
    std::remove(png.c_str());
    std::string cmd = Game() +
                      " --headless --frames 4 --fixed-dt 0.02 --size 160x90 --screenshot '" + png +
                      "' --stats --data-dir '" + dir + "' > '" + out + "' 2> '" + err + "'";
    ASSERT_EQ(test::SystemRetryingLeakChecker(cmd, err), 0);

    std::string file = Slurp(png);
    // The header fields read below end at byte 23; stopping here keeps be32 inside the string.
    ASSERT_GT(file.size(), 24u);
    EXPECT_EQ(file.substr(1, 3), "PNG");
    // Reads a big-endian number. Without the uint8_t casts a signed char would extend its sign:
    // 160 is stored as 00 00 00 A0, and A0 would become FFFFFFA0. The capture is by reference, so
    // the lambda also reads the later picture once file is reassigned.
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(file[at])) << 24) | (uint32_t(uint8_t(file[at + 1])) << 16) |
               (uint32_t(uint8_t(file[at + 2])) << 8) | uint32_t(uint8_t(file[at + 3]));
    };
    EXPECT_EQ(be32(16), 160u) << "width in the header";
    EXPECT_EQ(be32(20), 90u);

    std::string text = Slurp(out);
    // Standard output must hold the JSON line and nothing else, or parse would throw on the extra
    // text.
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    auto j = nlohmann::json::parse(text);
    for (const char* k :
         {"frames", "frame_ms_mean", "frame_ms_max", "frame_ms_median", "frame_ms_p95",
          "frame_ms_p99", "frame_ms_max_after_1s", "draw_calls", "triangles", "objects", "bodies"})
        EXPECT_TRUE(j.contains(k)) << k;
    EXPECT_EQ(j["frames"], 4);
    // Times vary between machines, so only their order is checked, not their values.
    EXPECT_GE(j["frame_ms_max"].get<double>(), j["frame_ms_mean"].get<double>());
    EXPECT_LE(j["frame_ms_median"].get<double>(), j["frame_ms_p95"].get<double>());
    EXPECT_LE(j["frame_ms_p95"].get<double>(), j["frame_ms_p99"].get<double>());
    EXPECT_LE(j["frame_ms_p99"].get<double>(), j["frame_ms_max"].get<double>());
    EXPECT_LE(j["frame_ms_max_after_1s"].get<double>(), j["frame_ms_max"].get<double>());

    // No screenshot: no GL at all, nothing drawn.
    cmd = Game() + " --headless --frames 2 --fixed-dt 0.02 --stats --data-dir '" + dir + "' > '" +
          out + "' 2> '" + err + "'";
    ASSERT_EQ(test::SystemRetryingLeakChecker(cmd, err), 0);
    EXPECT_EQ(nlohmann::json::parse(Slurp(out))["draw_calls"], 0);

    // The windowed path (presenting to the window each frame) on the offscreen driver.
    std::remove(png.c_str());
    cmd = "SDL_VIDEODRIVER=offscreen " + Game() +
          " --frames 2 --fixed-dt 0.02 --size 64x48 --screenshot '" + png + "' --data-dir '" + dir +
          "' 2> '" + err + "'";
    ASSERT_EQ(test::SystemRetryingLeakChecker(cmd, err), 0);
    file = Slurp(png);
    ASSERT_GT(file.size(), 24u);
    // The size differs from the first run's 160, so this width can't come from the earlier
    // picture.
    EXPECT_EQ(be32(16), 64u);

    // An unwritable screenshot path is a clear failure, not a silent success.
    cmd = Game() + " --headless --frames 1 --fixed-dt 0.02 --screenshot '" + dir +
          "/no/such/dir/x.png' --data-dir '" + dir + "' 2> '" + out + "'";
    // Failure is expected here, so the command runs directly, without the retrying helper. Its
    // error output went to the stats file, replacing the JSON there, and must mention the
    // screenshot.
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_NE(Slurp(out).find("screenshot"), std::string::npos);
}

}  // namespace
}  // namespace tw
