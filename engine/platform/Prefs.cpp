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
#include <utility>
#include <vector>

namespace tw {
namespace {

constexpr std::string_view Header = "tumblewick-prefs 2\n";
constexpr std::string_view HeaderV1 = "tumblewick-prefs 1\n";
constexpr std::string_view EndTag = "end ";
// Salvage looks this far back from an entry's '=' for where its key starts.
constexpr size_t MaxSalvagedKey = 4096;
// ... and gives up on a file after checking this many bytes (a hostile file cannot hang us).
constexpr size_t SalvageBudget = size_t{64} << 20;
// Damaged copies kept aside for inspection: the newest few, none larger than a real store
// could ever be.
constexpr int KeptDamagedCopies = 3;
constexpr uintmax_t MaxKeptDamagedBytes = uintmax_t{1} << 20;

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
    // previous generation first. Empty when there is none, and for the whole session after a
    // damaged or restored load, so that only a file that loaded cleanly ever replaces it.
    std::string goodText;
    // This session's writes may rotate into the previous generation.
    bool rotate = true;
    // Something the player should know about saving was said already (until a write works).
    bool warned = false;
    // A scratch session: the real values wait here, nothing is written.
    bool scratch = false;
    std::map<std::string, int32_t> saved;
    bool savedDirty = false;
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

// The "<UTC time>[-n]" after a damaged copy's prefix as numbers to order by; false for any
// other name.
bool AsideOrder(std::string_view name, std::string_view prefix, std::pair<uint64_t, int>& out) {
    if (!name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    // YYYYMMDD-HHMMSS
    if (name.size() < 15 || name[8] != '-') return false;
    uint64_t date = 0, time = 0;
    if (!ParseNumber(name.substr(0, 8), date) || !ParseNumber(name.substr(9, 6), time))
        return false;
    int n = 1;
    name.remove_prefix(15);
    if (!name.empty() && (name[0] != '-' || !ParseNumber(name.substr(1), n))) return false;
    out = {date * 1000000 + time, n};
    return true;
}

std::string DamagedPrefix(const std::string& path) {
    return std::filesystem::path(path).filename().string() + ".damaged-";
}

// The damaged copies beside the store, oldest first.
std::vector<std::pair<std::pair<uint64_t, int>, std::filesystem::path>> DamagedCopies(
    const std::string& path) {
    namespace fs = std::filesystem;
    const std::string prefix = DamagedPrefix(path);
    std::vector<std::pair<std::pair<uint64_t, int>, fs::path>> copies;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(path).parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::pair<uint64_t, int> order;
        if (AsideOrder(it->path().filename().string(), prefix, order))
            copies.emplace_back(order, it->path());
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

// A new name for a damaged copy, ordered after every copy there is.
std::string AsideName(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = path + ".damaged-" + stamp;
    std::pair<uint64_t, int> order;
    AsideOrder(DamagedPrefix(path) + stamp, DamagedPrefix(path), order);
    int n = 1;
    for (const auto& copy : DamagedCopies(path))
        if (copy.first.first == order.first) n = std::max(n, copy.first.second + 1);
    std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    std::error_code ec;
    while (std::filesystem::exists(std::filesystem::symlink_status(name, ec)))
        name = base + "-" + std::to_string(++n);
    return name;
}

// Keeps the damaged copies beside the store within bounds: a copy too large to be a store
// goes at once, and only the newest few stay.
void PruneDamaged(Store& s) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!s.keptAside.empty()) {
        auto st = fs::symlink_status(s.keptAside, ec);
        if (!ec && st.type() == fs::file_type::regular &&
            fs::file_size(s.keptAside, ec) > MaxKeptDamagedBytes && !ec) {
            if (fs::remove(s.keptAside, ec)) s.keptAside.clear();
        }
    }
    const auto copies = DamagedCopies(s.path);
    for (size_t i = 0; i + KeptDamagedCopies < copies.size(); ++i) {
        std::error_code rm;
        fs::remove_all(copies[i].second, rm);
    }
}

// Keeps the damaged file for inspection so that no later write can replace it. A second name
// for it is made first, so the store's own name holds the damaged file until a repaired one
// replaces it whole: a kill in between loses nothing. Where links cannot be made, it is moved.
bool KeepAside(Store& s) {
    std::string name = AsideName(s.path);
    if (::link(s.path.c_str(), name.c_str()) != 0) {
        std::error_code ec;
        std::filesystem::rename(s.path, name, ec);
        if (ec) return false;
    }
    s.keptAside = name;
    s.asidePending = false;
    PruneDamaged(s);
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

// Writes the store whole. The good file it replaces becomes the previous generation first
// (should that fail, the older previous one stays: still a good file).
bool Write(Store& s) {
    // Never write over a damaged file that is still under the store's name.
    if (s.asidePending && !KeepAside(s)) {
        WarnCannotSave(s, "the damaged " + std::string(Prefs::FileName) + " cannot be moved aside");
        return false;
    }
    std::string text = Prefs::Serialize(s.values);
    std::string error;
    if (!s.goodText.empty() && s.goodText != text)
        WriteFileAtomic(PreviousPath(s), s.goodText, nullptr, LinkAtPath::Replace);
    if (!WriteFileAtomic(s.path, text, &error, LinkAtPath::Replace)) {
        WarnCannotSave(s, error);
        return false;
    }
    // A session that began from a damaged or restored store leaves the previous generation
    // as it found it: that is the last file that loaded cleanly.
    if (s.rotate) s.goodText = std::move(text);
    s.dirty = false;
    s.warned = false;
    return true;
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
    // The previous generation, or what checks out of it should it be damaged too.
    std::string prevText;
    std::map<std::string, int32_t> previous;
    if (ReadFile(PreviousPath(s), prevText) && !Prefs::Parse(prevText, previous))
        Prefs::Salvage(prevText, previous);
    if (!read) {
        std::error_code ec;
        auto st = std::filesystem::symlink_status(s.path, ec);
        if (st.type() == std::filesystem::file_type::not_found) {
            // No store, but a previous generation: the store was lost (deleted, or a damaged
            // one moved aside by a session that ended before it could write). Start from it.
            if (!previous.empty()) {
                s.values = std::move(previous);
                s.load = Prefs::LoadResult::Restored;
                s.recovery.FromPrevious = static_cast<int>(s.values.size());
                s.rotate = false;
                s.dirty = true;
                Log(Prefs::FileName + std::string(" is missing; restored ") +
                    std::to_string(s.recovery.FromPrevious) + " entries from the previous save");
                Write(s);
            }
            return;  // a fresh install
        }
    }
    // Damaged or unreadable: keep what checks out, fill the rest from the previous
    // generation, keep the old file for inspection, and put a good file in its place at once.
    s.load = Prefs::LoadResult::Damaged;
    s.dirty = true;
    s.rotate = false;
    if (read) s.recovery.FromDamaged = Prefs::Salvage(text, s.values);
    for (auto& [key, value] : previous)
        if (s.values.emplace(key, value).second) ++s.recovery.FromPrevious;
    s.asidePending = !KeepAside(s);
    const std::string kept = s.asidePending        ? "kept in place"
                             : s.keptAside.empty() ? "not kept (larger than any store)"
                                                   : "kept aside as " + s.keptAside;
    Log(Prefs::FileName + std::string(read ? " is damaged" : " cannot be read: " + error) + "; " +
        kept + "; recovered " + std::to_string(s.recovery.FromDamaged) + " entries from it and " +
        std::to_string(s.recovery.FromPrevious) + " from the previous save");
    if (!s.asidePending) Write(s);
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
    return s.scratch || !s.dirty || Write(s);
}

void Prefs::BeginScratch() {
    Load();
    Store& s = S();
    if (s.scratch) return;
    s.saved = s.values;
    s.savedDirty = s.dirty;
    s.scratch = true;
}

void Prefs::EndScratch() {
    Store& s = S();
    if (!s.scratch) return;
    s.values = std::move(s.saved);
    s.saved.clear();
    s.dirty = s.savedDirty;
    s.scratch = false;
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
