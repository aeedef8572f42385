#pragma once
// The preferences store: 32-bit integers by string key, kept in one text file in the data
// folder. Loaded on first use, written whole and atomically by Flush.
//
// File format (text, '\n' line ends):
//   tumblewick-prefs 2
//   <key>=<value> <crc>      one per key, sorted; value in decimal; crc the CRC-32 of
//                            "<key>=<value>" (8 lower-case hex digits)
//   end <count> <crc32>      entry count and CRC-32 (8 hex digits) of every byte before it
// In keys, '%', '=', space, control bytes and bytes from 0x7F up are written as %XX, so any
// key (mission ids from outside included) round-trips without breaking a line. Files of the
// first version (no per-line checks) are still read.
//
// Before each write the last good file is copied to "<file>.prev", so a good generation is
// always beside the current one; it is only ever replaced by a file that loaded cleanly. A
// current file that is damaged (bad header, torn, wrong checksum, empty) or cannot be read is
// kept aside as "<file>.damaged-<UTC time>" for inspection (the newest three, none over
// 1 MiB), never overwritten; every entry of it whose line still checks out is kept, the
// entries it lost come from the previous generation, and the result is written at once. A
// missing file with a previous generation beside it starts from that generation.
//
// Whatever the store cannot do is said once on stderr (or LogStream) with "[Prefs] ": a folder
// where nothing can be saved, a failed write, a damaged file and what was recovered of it. The
// game keeps running on the values in memory.
#include <cstdint>
#include <iostream>
#include <map>
#include <string>
#include <string_view>

namespace tw {

class Prefs {
public:
    static constexpr const char* FileName = "prefs.txt";
    /// The previous good generation, beside the file.
    static constexpr const char* PreviousSuffix = ".prev";

    /// Where the "[Prefs] ..." lines go; null silences them.
    static inline std::ostream* LogStream = &std::cerr;

    enum class LoadResult {
        Missing,   // no file yet (fresh install)
        Good,      // the file was read
        Damaged,   // damaged or unreadable: kept aside, what checks out recovered
        Restored,  // missing, read from the previous generation
    };

    /// What a damaged or restored load recovered.
    struct Recovery {
        /// Entries of the damaged file whose lines checked out.
        int FromDamaged = 0;
        /// Entries the previous generation supplied (all of them for a restored load).
        int FromPrevious = 0;
    };

    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    static void SetInt(const std::string& key, int32_t value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);

    /// Writes the whole store if anything changed since the last good write (or the file was
    /// found damaged). False when the write failed; the values stay in memory and the next
    /// Flush tries again.
    static bool Flush();

    /// A scratch session: from here on changes stay in memory and Flush writes nothing, until
    /// EndScratch brings back the values as they were at BeginScratch (a simulation that must
    /// leave the player's data alone: it may count missions and records all it likes).
    static void BeginScratch();
    static void EndScratch();
    /// Forgets the values in memory (unflushed changes included); the next use reads the file
    /// in the current Paths::DataDir(). Tests use it to restart or to move to a new folder.
    static void Reload();

    /// How the current store was loaded (loads it if needed).
    static LoadResult LastLoad();
    /// The file the store reads and writes (loads it if needed).
    static const std::string& FilePath();
    /// Where a damaged file was kept; empty when none was (it could not be moved yet, or it was
    /// too large to keep).
    static const std::string& KeptAside();
    /// What the last load recovered (zeros unless it was Damaged or Restored).
    static Recovery Recovered();

    /// The file text of a set of values.
    static std::string Serialize(const std::map<std::string, int32_t>& values);
    /// Parses file text; false (and `out` untouched) for anything Serialize would not write
    /// (or the first version would have written).
    static bool Parse(std::string_view text, std::map<std::string, int32_t>& out);
    /// From damaged file text, every entry whose line still checks out, wherever it is (lines
    /// run together by a broken line end included); for the first version, every line that
    /// parses. Returns how many were added to `out` (keys already there are kept).
    static int Salvage(std::string_view text, std::map<std::string, int32_t>& out);

    static std::string EncodeKey(std::string_view key);
    /// False on a malformed escape or a byte that should have been escaped.
    static bool DecodeKey(std::string_view text, std::string& out);
};

}  // namespace tw
