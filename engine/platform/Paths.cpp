#include "engine/platform/Paths.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

namespace tw {

const std::string& Paths::DataDir() {
    if (dataDir.empty()) {
        if (char* p = SDL_GetPrefPath("Tumblewick", "Tumblewick")) {
            dataDir = p;
            SDL_free(p);
        } else {
            // No preference path (no HOME): keep data next to the working directory.
            SetDataDir("tumblewick-data");
        }
    }
    return dataDir;
}

void Paths::SetDataDir(std::string dir) {
    if (dir.empty()) {
        dataDir.clear();
        return;
    }
    if (dir.back() != '/') dir += '/';
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    dataDir = std::move(dir);
}

}  // namespace tw
