// The game's folders form a stack: a file includes only its own folder and those below it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tw {
namespace {

// Bottom to top.
const std::vector<std::string> Stack = {"core",  "progress", "net", "fx", "camera",
                                        "world", "athlete",  "ui",  "run"};

// The game folder a line includes from ("game/<folder>/..."), or empty. Plain parsing: GCC 12
// warns falsely inside std::regex under the sanitizers.
std::string IncludedFolder(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return {};
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return {};
    i = line.find_first_not_of(" \t", i + 7);
    const std::string prefix = "\"game/";
    if (i == std::string::npos || line.compare(i, prefix.size(), prefix) != 0) return {};
    i += prefix.size();
    const size_t end = line.find('/', i);
    if (end == std::string::npos || end == i) return {};
    const std::string folder = line.substr(i, end - i);
    for (char c : folder)
        if (c < 'a' || c > 'z') return {};
    return folder;
}

int Level(const std::string& folder) {
    for (size_t i = 0; i < Stack.size(); ++i)
        if (Stack[i] == folder) return static_cast<int>(i);
    return -1;
}

TEST(Layering, LowerFoldersIncludeNothingAbove) {
    namespace fs = std::filesystem;
    const fs::path game = fs::path(TW_SOURCE_DIR) / "game";
    int files = 0;
    for (const char* folder : {"core", "progress", "camera", "athlete"}) {
        for (const auto& e : fs::directory_iterator(game / folder)) {
            ++files;
            std::ifstream in(e.path());
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                const std::string used = IncludedFolder(line);
                if (used.empty()) continue;
                EXPECT_LE(Level(used), Level(folder))
                    << e.path().filename().string() << ":" << number << " includes " << used
                    << " from " << folder;
            }
        }
    }
    EXPECT_GT(files, 30);
}

}  // namespace
}  // namespace tw
