#include "engine/platform/Paths.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

#include "engine/platform/WebStorage.h"

namespace tw {

const std::string& Paths::DataDir() {
    if (dataDir.empty()) {
#ifdef __EMSCRIPTEN__
        // The browser's persistent storage, mounted by the page before the game starts.
        dataDir = WebStorage::Folder;
        return dataDir;
#endif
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
