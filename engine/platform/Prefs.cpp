#include "engine/platform/Prefs.h"

#include "engine/platform/File.h"
#include "engine/platform/Paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace tw {
namespace {

constexpr std::string_view Header = "tumblewick-prefs 2\n";
constexpr std::string_view HeaderV1 = "tumblewick-prefs 1\n";
constexpr std::string_view EndTag = "end ";
// Salvage looks this far back from an entry's '=' for where its key starts.
constexpr size_t MaxSalvagedKey = 4096;
// ... and gives up on a file after checking this many bytes (a hostile file cannot hang us).
constexpr size_t SalvageBudget = size_t{64} << 20;

struct Store {
    bool loaded = false;
    std::map<std::string, int32_t> values;
    std::string path;
    std::string keptAside;
    Prefs::LoadResult load = Prefs::LoadResult::Missing;
    Prefs::Recovery recovery;
    bool dirty = false;
    // The damaged file is still under its own name (moving it aside failed at load).
    bool asidePending = false;
    // The text of the good file now under the store's name: the next write copies it to the
    // previous generation first. Empty when there is none (fresh, damaged).
    std::string goodText;
    // Something the player should know about saving was said already (until a write works).
    bool warned = false;
};

Store& S() {
    static Store s;
    return s;
}

uint32_t Crc32(std::string_view data) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool RawKeyByte(unsigned char b) {
    return b > 0x20 && b < 0x7F && b != '%' && b != '=';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // only upper case is ever written in keys
}

std::string LineCrc(std::string_view entry) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(Crc32(entry)));
    return crc;
}

bool LowerHex8(std::string_view s) {
    if (s.size() != 8) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A byte an encoded key may hold (raw bytes and the '%' of escapes).
bool EncodedKeyByte(unsigned char b) {
    return b > 0x20 && b < 0x7F && b != '=';
}

void Log(const std::string& line) {
    if (Prefs::LogStream) *Prefs::LogStream << "[Prefs] " << line << std::endl;
}

template <class T>
bool ParseNumber(std::string_view text, T& out, int base = 10) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string AsideName(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = path + ".damaged-" + stamp;
    std::string name = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(name, ec)); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// Moves the damaged file out of the way so that no later write can replace it.
bool KeepAside(Store& s) {
    std::string name = AsideName(s.path);
    std::error_code ec;
    std::filesystem::rename(s.path, name, ec);
    if (ec) return false;
    s.keptAside = name;
    s.asidePending = false;
    return true;
}

std::string PreviousPath(const Store& s) {
    return s.path + Prefs::PreviousSuffix;
}

// Says once that saving will not work here, with the reason.
void WarnCannotSave(Store& s, const std::string& why) {
    if (s.warned) return;
    s.warned = true;
    Log("cannot save progress in " + Paths::DataDir() + ": " + why +
        "; the game goes on without saving");
}

// Whether a file can be created in the data folder (read-only, missing or not a folder).
void ProbeFolder(Store& s) {
    std::string probe = s.path + ".tmp-XXXXXX";
    int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) {
        WarnCannotSave(s, std::strerror(errno));
        return;
    }
    ::close(fd);
    ::unlink(probe.c_str());
}

void Load() {
    Store& s = S();
    if (s.loaded) return;
    s = Store{};
    s.loaded = true;
    s.path = Paths::InData(Prefs::FileName);
    // Writers killed mid-write leave their temporary files behind.
    CleanTemporaries(s.path);
    CleanTemporaries(PreviousPath(s));
    ProbeFolder(s);

    std::string text, error;
    bool read = ReadFile(s.path, text, MaxReadBytes, &error);
    if (read && Prefs::Parse(text, s.values)) {
        s.load = Prefs::LoadResult::Good;
        s.goodText = std::move(text);
        return;
    }
    if (!read) {
        std::error_code ec;
        auto st = std::filesystem::symlink_status(s.path, ec);
        if (st.type() == std::filesystem::file_type::not_found) return;  // fresh install
    }
    // Damaged or unreadable: keep what checks out, fill the rest from the previous
    // generation, keep the old file for inspection, and make sure the next flush puts a good
    // file in its place.
    s.load = Prefs::LoadResult::Damaged;
    s.dirty = true;
    if (read) s.recovery.FromDamaged = Prefs::Salvage(text, s.values);
    std::string prevText;
    std::map<std::string, int32_t> previous;
    if (ReadFile(PreviousPath(s), prevText) && Prefs::Parse(prevText, previous)) {
        for (auto& [key, value] : previous)
            if (s.values.emplace(key, value).second) ++s.recovery.FromPrevious;
    }
    s.asidePending = !KeepAside(s);
    Log(Prefs::FileName + std::string(read ? " is damaged" : " cannot be read: " + error) +
        "; kept " + (s.asidePending ? "in place" : "aside as " + s.keptAside) + "; recovered " +
        std::to_string(s.recovery.FromDamaged) + " entries from it and " +
        std::to_string(s.recovery.FromPrevious) + " from the previous save");
}

}  // namespace

std::string Prefs::EncodeKey(std::string_view key) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(key.size());
    for (unsigned char b : key) {
        if (RawKeyByte(b)) {
            out += static_cast<char>(b);
        } else {
            out += '%';
            out += Digits[b >> 4];
            out += Digits[b & 15];
        }
    }
    return out;
}

bool Prefs::DecodeKey(std::string_view text, std::string& out) {
    std::string key;
    key.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b == '%') {
            if (i + 2 >= text.size()) return false;
            int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            unsigned char d = static_cast<unsigned char>(hi * 16 + lo);
            if (RawKeyByte(d)) return false;  // never escaped by EncodeKey
            key += static_cast<char>(d);
            i += 2;
        } else if (RawKeyByte(b)) {
            key += static_cast<char>(b);
        } else {
            return false;
        }
    }
    out = std::move(key);
    return true;
}

std::string Prefs::Serialize(const std::map<std::string, int32_t>& values) {
    std::string text(Header);
    for (const auto& [key, value] : values) {
        std::string entry = EncodeKey(key) + '=' + std::to_string(value);
        text += entry;
        text += ' ';
        text += LineCrc(entry);
        text += '\n';
    }
    char end[48];
    std::snprintf(end, sizeof end, "%zu %08x\n", values.size(), static_cast<unsigned>(Crc32(text)));
    text += EndTag;
    text += end;
    return text;
}

bool Prefs::Parse(std::string_view text, std::map<std::string, int32_t>& out) {
    const bool v1 = text.starts_with(HeaderV1);
    if (!(v1 || text.starts_with(Header)) || !text.ends_with('\n')) return false;
    // The end line is the last line; everything before it is covered by the checksum.
    size_t endLine = text.rfind('\n', text.size() - 2);
    if (endLine == std::string_view::npos || endLine + 1 < Header.size()) return false;
    ++endLine;
    std::string_view body = text.substr(0, endLine);
    std::string_view tail = text.substr(endLine, text.size() - endLine - 1);
    if (!tail.starts_with(EndTag)) return false;
    tail.remove_prefix(EndTag.size());
    size_t space = tail.find(' ');
    if (space == std::string_view::npos) return false;
    size_t count = 0;
    uint32_t crc = 0;
    std::string_view crcText = tail.substr(space + 1);
    if (!ParseNumber(tail.substr(0, space), count) || crcText.size() != 8 ||
        !ParseNumber(crcText, crc, 16) || crc != Crc32(body))
        return false;

    std::map<std::string, int32_t> values;
    std::string_view lines = body.substr(Header.size());
    while (!lines.empty()) {
        size_t nl = lines.find('\n');  // body ends with '\n', so always found
        std::string_view line = lines.substr(0, nl);
        lines.remove_prefix(nl + 1);
        if (!v1) {
            size_t space = line.rfind(' ');
            if (space == std::string_view::npos || !LowerHex8(line.substr(space + 1)) ||
                line.substr(space + 1) != LineCrc(line.substr(0, space)))
                return false;
            line = line.substr(0, space);
        }
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) return false;
        std::string key;
        int32_t value = 0;
        if (!DecodeKey(line.substr(0, eq), key) || !ParseNumber(line.substr(eq + 1), value))
            return false;
        if (!values.emplace(std::move(key), value).second) return false;  // duplicate
    }
    if (values.size() != count) return false;
    out = std::move(values);
    return true;
}

int Prefs::Salvage(std::string_view text, std::map<std::string, int32_t>& out) {
    int added = 0;
    auto keep = [&](std::string_view encodedKey, std::string_view number) {
        std::string key;
        int32_t value = 0;
        if (!DecodeKey(encodedKey, key) || !ParseNumber(number, value)) return false;
        if (out.emplace(std::move(key), value).second) ++added;
        return true;
    };
    if (text.starts_with(HeaderV1)) {
        // No per-line checks: every line that parses.
        std::string_view lines = text.substr(HeaderV1.size());
        while (!lines.empty()) {
            size_t nl = lines.find('\n');
            if (nl == std::string_view::npos) break;  // a torn last line
            std::string_view line = lines.substr(0, nl);
            lines.remove_prefix(nl + 1);
            size_t eq = line.find('=');
            if (eq != std::string_view::npos) keep(line.substr(0, eq), line.substr(eq + 1));
        }
        return added;
    }
    // Every '=' may end a key: the value, a space and a line check must follow, and some
    // start of the key before it must make the check come out right.
    size_t budget = SalvageBudget;
    for (size_t eq = text.find('='); eq != std::string_view::npos && budget > 0;
         eq = text.find('=', eq + 1)) {
        size_t v = eq + 1;
        size_t end = v + (v < text.size() && text[v] == '-');
        while (end < text.size() && end - v < 12 && text[end] >= '0' && text[end] <= '9') ++end;
        if (end == v || text[end - 1] == '-' || end + 9 > text.size() || text[end] != ' ' ||
            !LowerHex8(text.substr(end + 1, 8)))
            continue;
        const std::string_view crc = text.substr(end + 1, 8);
        // The key's farthest possible start: the run of key bytes before '='.
        size_t first = eq;
        while (first > 0 && eq - first < MaxSalvagedKey &&
               EncodedKeyByte(static_cast<unsigned char>(text[first - 1])))
            --first;
        for (size_t start = first; start <= eq && budget > 0; ++start) {
            std::string_view entry = text.substr(start, end - start);
            budget -= std::min(budget, entry.size());
            if (LineCrc(entry) != crc) continue;
            if (keep(text.substr(start, eq - start), text.substr(v, end - v))) break;
        }
    }
    return added;
}

int32_t Prefs::GetInt(const std::string& key, int32_t defaultValue) {
    Load();
    auto& v = S().values;
    auto it = v.find(key);
    return it == v.end() ? defaultValue : it->second;
}

void Prefs::SetInt(const std::string& key, int32_t value) {
    Load();
    auto [it, added] = S().values.try_emplace(key, value);
    if (!added && it->second == value) return;
    it->second = value;
    S().dirty = true;
}

bool Prefs::HasKey(const std::string& key) {
    Load();
    return S().values.contains(key);
}

void Prefs::DeleteKey(const std::string& key) {
    Load();
    if (S().values.erase(key) > 0) S().dirty = true;
}

bool Prefs::Flush() {
    Load();
    Store& s = S();
    if (!s.dirty) return true;
    // Never write over a damaged file that is still under the store's name.
    if (s.asidePending && !KeepAside(s)) {
        WarnCannotSave(s, "the damaged " + std::string(FileName) + " cannot be moved aside");
        return false;
    }
    std::string text = Serialize(s.values);
    std::string error;
    // The good file about to be replaced becomes the previous generation. Should that fail,
    // the older previous one stays: still a good file.
    if (!s.goodText.empty() && s.goodText != text) WriteFileAtomic(PreviousPath(s), s.goodText);
    if (!WriteFileAtomic(s.path, text, &error)) {
        WarnCannotSave(s, error);
        return false;
    }
    s.goodText = std::move(text);
    s.dirty = false;
    s.warned = false;
    return true;
}

void Prefs::Reload() {
    S().loaded = false;
}

Prefs::LoadResult Prefs::LastLoad() {
    Load();
    return S().load;
}

const std::string& Prefs::FilePath() {
    Load();
    return S().path;
}

const std::string& Prefs::KeptAside() {
    Load();
    return S().keptAside;
}

Prefs::Recovery Prefs::Recovered() {
    Load();
    return S().recovery;
}

}  // namespace tw
