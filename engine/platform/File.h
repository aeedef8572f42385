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

/// What a replacement does with a symbolic link standing at its path. It is never followed;
/// a name the player gave (a picture, a report) refuses it, while the game's own files in its
/// data folder replace it with the file, as they always did.
enum class LinkAtPath { Refuse, Replace };

/// Why nothing may be put at `path`: empty when nothing is there or a regular file is (or,
/// with LinkAtPath::Replace, a symbolic link), else a few words ("a folder is in the way").
/// A symbolic link at the path is never followed; devices, FIFOs and sockets are in the way.
std::string ReplaceRefusal(const std::string& path, LinkAtPath links = LinkAtPath::Refuse);

/// A new file for `path`, written beside it and then put in place whole. The temporary file
/// "<path>.tmp-XXXXXX" is created exclusively in the target's folder, so it is never an existing
/// file, a planted link or a FIFO. Until Commit succeeds the target is untouched, and giving up
/// (Discard, or destruction) removes the temporary file.
class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement() { Discard(); }
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    /// Checks the target (ReplaceRefusal) and creates the temporary file: private (0600) or,
    /// when shared, readable as the umask allows a new file to be (pictures for the player).
    /// False with a reason when either fails; nothing is left behind then.
    bool Begin(const std::string& path, bool shared, std::string* error = nullptr,
               LinkAtPath links = LinkAtPath::Refuse);
    /// The temporary file's descriptor, owned here; -1 when none is open.
    int Fd() const { return fd; }
    /// Syncs and closes the temporary file, checks the target again (something may have been
    /// planted meanwhile), renames the temporary file over it and syncs the folder. False with
    /// a reason when any step fails; the temporary file is then removed.
    bool Commit(std::string* error = nullptr);
    /// Closes and removes the temporary file; the target stays as it was.
    void Discard();

private:
    std::string target, temp;
    int fd = -1;
    LinkAtPath links = LinkAtPath::Refuse;
};

/// Whether a file could be put at `path` now: ReplaceRefusal finds nothing in the way and a
/// temporary file can be created beside it (the folder exists and takes files). Checks ahead of
/// long work whose result would otherwise be lost at the end.
bool CanReplaceFile(const std::string& path, std::string* error = nullptr);

/// Replaces the file at `path` with `data` so that, whatever happens (crash, kill, power loss),
/// the path holds either the old content or the new one, never a mix (a FileReplacement).
/// False when any step failed or something other than a regular file is at the path (`error`,
/// when given, says why); the temporary file is then removed and the target untouched.
bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error = nullptr,
                     LinkAtPath links = LinkAtPath::Refuse);

/// Removes the temporary files that a replacement of `path` left behind when the process was
/// killed mid-write ("<path>.tmp-XXXXXX"). Returns how many went.
int CleanTemporaries(const std::string& path);
/// The same for every file in `folder` saved under a generated name `prefix...suffix`.
int CleanTemporaries(const std::string& folder, std::string_view prefix, std::string_view suffix);

}  // namespace tw
