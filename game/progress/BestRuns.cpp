/*
 * Keeps one file per track holding a finished run, written by Save and read back by Load through
 * RunFile's encoding. A file that cannot be read, or does not decode to a finished run of the
 * requested track with poses, is removed so that later loads do not meet it again.
 */
#include "game/progress/BestRuns.h"

#include <cstdio>
#include <filesystem>

#include "engine/platform/File.h"
#include "engine/platform/Paths.h"
#include "game/core/RunFile.h"

namespace tw {

std::string BestRuns::PathFor(int track) {
    return Paths::InData("best_run_" + std::to_string(track) + ".twrun");
}

bool BestRuns::Save(const RunRecord& r, std::string* error) {
    if (!r.Finished()) {
        if (error) *error = "the run did not finish";
        return false;
    }
    const std::string path = PathFor(r.Track);
    CleanTemporaries(path);
    std::string why;
    if (WriteFileAtomic(path, RunFile::Encode(r, true), &why, LinkAtPath::Replace)) return true;
    if (LogStream)
        *LogStream << "[Ghost] cannot save the best run to " << path << ": " << why << '\n';
    if (error) *error = why;
    return false;
}

bool BestRuns::Load(int track, RunRecord& out) {
    out.Clear();
    const std::string path = PathFor(track);
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as present and goes on to
    // the read. A missing file returns quietly.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return false;
    std::string bytes, why;
    if (!ReadFile(path, bytes, RunFile::MaxBytes(), &why)) {
        if (LogStream) *LogStream << "[Ghost] " << path << ": " << why << "; dropped\n";
        std::filesystem::remove(path, ec);
        return false;
    }
    if (!RunFile::Decode(bytes, out, &why) || out.Track != track || !out.Finished() ||
        out.PoseCount() == 0) {
        if (why.empty()) why = "not a finished run of this track";
        if (LogStream) *LogStream << "[Ghost] " << path << ": " << why << "; dropped\n";
        // Decode may already have filled out, and a failed load must hand back an empty record.
        out.Clear();
        std::filesystem::remove(path, ec);
        return false;
    }
    return true;
}

}  // namespace tw
