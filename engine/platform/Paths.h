#pragma once
// The application's persistent data folder (preferences, caches).
#include <string>

namespace tw {

class Paths {
public:
    /// The folder, with a trailing slash; created on first use. Defaults to the platform's
    /// preference path for the game.
    static const std::string& DataDir();
    /// Chooses the folder (the --data-dir option, tests). Created if missing.
    static void SetDataDir(std::string dir);
    /// Joins a file name onto the data folder.
    static std::string InData(const std::string& file) { return DataDir() + file; }

private:
    static inline std::string dataDir;
};

}  // namespace tw
