#pragma once
// The browser build's persistent data folder: an IndexedDB-backed folder (emscripten's IDBFS)
// that the page loads into memory before the game starts. A whole-file write lands in memory
// at once and reaches IndexedDB with the next sync, which stores every changed file in one
// transaction: after a crash or a closed tab the folder holds the old file or the new one.
#include <string>

namespace tw {

struct WebStorage {
    /// Where the folder is mounted (web/pre.js mounts the same path).
    static constexpr const char* Folder = "/persistent/";
    /// Schedules a sync after `path` was replaced; syncs never overlap, and one asked for
    /// while another runs follows it. Does nothing outside the browser build.
#ifdef __EMSCRIPTEN__
    static void Persist(const std::string& path);
#else
    static void Persist(const std::string&) {}
#endif
};

}  // namespace tw
