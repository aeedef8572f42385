// Every catalogue track through the real executable: built, themed, rendered offscreen and
// saved, as a person would look at it. The pictures stay in the build folder.
#include <gtest/gtest.h>

#include <png.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/core/MapInfo.h"
#include "tests/support/GameProcess.h"

namespace tw {
namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // top row first
    // Four bytes a pixel, row after row, with no range check: x and y must lie inside the picture.
    // In one 320 wide, At(2, 1) starts at byte (320 + 2) * 4 = 1288. The stored alpha is ignored.
    Color At(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
};

// The header is read first and gives the size. The format must be set before PNG_IMAGE_SIZE, which
// works the buffer size out from it. On false, out may already be resized without holding a
// picture.
bool ReadPng(const std::string& path, Image& out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGBA;
    out.w = static_cast<int>(img.width);
    out.h = static_cast<int>(img.height);
    out.rgba.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

float Luma(Color c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

TEST(TrackLook, EveryTrackRendersItsSkyAndLevel) {
    const auto& all = MapInfo::All();
    float dayLuma = 0, nightLuma = 0;
    int days = 0, nights = 0;
    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
        SCOPED_TRACE("track " + std::to_string(i));
        std::string png = std::string(TW_BINARY_DIR) + "/look_map_" + std::to_string(i) + ".png";
        std::string cmd = std::string("SDL_VIDEODRIVER=offscreen '") + TW_EXE +
                          "' --headless --map " + std::to_string(i) +
                          " --frames 3 --fixed-dt 0.016 --size 320x180 --server-url "
                          "https://127.0.0.1:9 --data-dir '" +
                          TW_BINARY_DIR + "/look_data' --screenshot '" + png + "' 2>'" + png +
                          ".log'";
        int status = test::SystemRetryingLeakChecker(cmd, png + ".log");
        // What the game said goes into the failure, so a run that fails once says why.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << cmd << "\nexit status " << status << ", stderr:\n"
            << [&] {
                   std::ifstream in(png + ".log");
                   return std::string(std::istreambuf_iterator<char>(in), {});
               }();
        Image img;
        ASSERT_TRUE(ReadPng(png, img));
        ASSERT_EQ(img.w, 320);
        ASSERT_EQ(img.h, 180);

        // Above the track is its sky: graded, exposed and vignetted, so the same hue rather than
        // the same colour. Indoors (the gym, the circus tent) walls fill the view.
        Color top(0, 0, 0, 1);
        int n = 0;
        for (int y = 0; y < img.h / 8; ++y)
            for (int x = img.w / 4; x < img.w * 3 / 4; ++x, ++n) top = top + img.At(x, y);
        top = top * (1.0f / static_cast<float>(n));
        float skyH, skyS, skyV, topH, topS, topV;
        RGBToHSV(all[i].Sky, skyH, skyS, skyV);
        RGBToHSV(top, topH, topS, topV);
        if (i != 1 && i != 6 && skyS > 0.3f) {
            EXPECT_GT(topS, 0.15f);
            EXPECT_LT(std::abs(DeltaAngle(skyH * 360, topH * 360)), 30)
                << top.r << " " << top.g << " " << top.b;
        }
        float lo = 1, hi = 0;
        for (int y = 0; y < img.h; y += 6)
            for (int x = 0; x < img.w; x += 6) {
                float l = Luma(img.At(x, y));
                lo = std::min(lo, l);
                hi = std::max(hi, l);
            }
        EXPECT_GT(hi - lo, 0.15f) << "the level shows against the sky";

        float mean = 0;
        for (int x = 0; x < img.w; ++x) mean += Luma(img.At(x, img.h / 2));
        mean /= static_cast<float>(img.w);
        (all[i].Night ? nightLuma : dayLuma) += mean;
        ++(all[i].Night ? nights : days);
    }
    EXPECT_LT(nightLuma / nights, dayLuma / days) << "night tracks look darker";
}

}  // namespace
}  // namespace tw
