// The game's folders form a stack: a file includes only its own folder and those below it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace tw {
namespace {

// Bottom to top.
const std::vector<std::string> Stack = {"core",  "progress", "net", "fx", "camera",
                                        "world", "athlete",  "ui",  "run"};

int Level(const std::string& folder) {
    for (size_t i = 0; i < Stack.size(); ++i)
        if (Stack[i] == folder) return static_cast<int>(i);
    return -1;
}

TEST(Layering, LowerFoldersIncludeNothingAbove) {
    namespace fs = std::filesystem;
    const fs::path game = fs::path(TW_SOURCE_DIR) / "game";
    const std::regex include("^\\s*#\\s*include\\s+\"game/([a-z]+)/");
    int files = 0;
    for (const char* folder : {"core", "progress", "camera", "athlete"}) {
        for (const auto& e : fs::directory_iterator(game / folder)) {
            ++files;
            std::ifstream in(e.path());
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                EXPECT_LE(Level(m[1]), Level(folder))
                    << e.path().filename().string() << ":" << number << " includes " << m[1]
                    << " from " << folder;
            }
        }
    }
    EXPECT_GT(files, 30);
}

}  // namespace
}  // namespace tw
