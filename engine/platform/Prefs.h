#pragma once
// The preferences store: 32-bit integers by string key, kept in one text file in the data
// folder. Loaded on first use, written whole and atomically by Flush.
//
// File format (text, '\n' line ends):
//   tumblewick-prefs 1
//   <key>=<value>            one per key, sorted; value in decimal
//   end <count> <crc32>      entry count and CRC-32 (8 hex digits) of every byte before it
// In keys, '%', '=', space, control bytes and bytes from 0x7F up are written as %XX, so any
// key (mission ids from outside included) round-trips without breaking a line.
//
// A file that is damaged (bad header, torn, wrong checksum, empty) or cannot be read reads
// as an empty store; it is moved aside to "<file>.damaged-<UTC time>" for inspection before
// anything new is written over its name, and the next Flush writes a good file.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tw {

class Prefs {
public:
    static constexpr const char* FileName = "prefs.txt";

    enum class LoadResult {
        Missing,  // no file yet (fresh install)
        Good,     // the file was read
        Damaged,  // damaged or unreadable: read as empty and kept aside
    };

    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    static void SetInt(const std::string& key, int32_t value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);

    /// Writes the whole store if anything changed since the last good write (or the file was
    /// found damaged). False when the write failed; the values stay in memory and the next
    /// Flush tries again.
    static bool Flush();

    /// Forgets the values in memory (unflushed changes included); the next use reads the file
    /// in the current Paths::DataDir(). Tests use it to restart or to move to a new folder.
    static void Reload();

    /// How the current store was loaded (loads it if needed).
    static LoadResult LastLoad();
    /// The file the store reads and writes (loads it if needed).
    static const std::string& FilePath();
    /// Where a damaged file was moved; empty when none was (or it could not be moved yet).
    static const std::string& KeptAside();

    /// The file text of a set of values.
    static std::string Serialize(const std::map<std::string, int32_t>& values);
    /// Parses file text; false (and `out` untouched) for anything Serialize would not write.
    static bool Parse(std::string_view text, std::map<std::string, int32_t>& out);

    static std::string EncodeKey(std::string_view key);
    /// False on a malformed escape or a byte that should have been escaped.
    static bool DecodeKey(std::string_view text, std::string& out);
};

}  // namespace tw
