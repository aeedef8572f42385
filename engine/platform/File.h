#pragma once
// Whole-file reads and crash-safe whole-file writes in the data folder.
#include <cstddef>
#include <string>
#include <string_view>

namespace tw {

/// Largest file ReadFile accepts unless told otherwise; our files are a few kilobytes.
inline constexpr size_t MaxReadBytes = size_t{64} << 20;

/// Reads the whole regular file at `path` into `out`. False when it is missing, not a regular
/// file (a folder, a device, a FIFO: never waited on), unreadable or larger than `maxBytes`;
/// `out` is then left untouched and `error`, when given, says why in a few words.
bool ReadFile(const std::string& path, std::string& out, size_t maxBytes = MaxReadBytes,
              std::string* error = nullptr);

/// Replaces the file at `path` with `data` so that, whatever happens (crash, kill, power loss),
/// the path holds either the old content or the new one, never a mix: a temporary file in the
/// same folder is written and synced, renamed over the target, and the folder is synced.
/// False when any step failed (`error`, when given, says why); the temporary file is then
/// removed and the target untouched.
bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error = nullptr);

/// Removes the temporary files that WriteFileAtomic of `path` left behind when the process
/// was killed mid-write ("<path>.tmp-XXXXXX"). Returns how many went.
int CleanTemporaries(const std::string& path);

}  // namespace tw
