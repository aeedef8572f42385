#include "engine/platform/Prefs.h"

#include "engine/platform/File.h"
#include "engine/platform/Paths.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace tw {
namespace {

constexpr std::string_view Header = "tumblewick-prefs 1\n";
constexpr std::string_view EndTag = "end ";

struct Store {
    bool loaded = false;
    std::map<std::string, int32_t> values;
    std::string path;
    std::string keptAside;
    Prefs::LoadResult load = Prefs::LoadResult::Missing;
    bool dirty = false;
    // The damaged file is still under its own name (moving it aside failed at load).
    bool asidePending = false;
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
    return -1;  // only upper case is ever written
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

void Load() {
    Store& s = S();
    if (s.loaded) return;
    s = Store{};
    s.loaded = true;
    s.path = Paths::InData(Prefs::FileName);

    std::string text;
    if (ReadFile(s.path, text)) {
        if (Prefs::Parse(text, s.values)) {
            s.load = Prefs::LoadResult::Good;
            return;
        }
    } else {
        std::error_code ec;
        auto st = std::filesystem::symlink_status(s.path, ec);
        if (st.type() == std::filesystem::file_type::not_found) return;  // fresh install
    }
    // Damaged or unreadable: start empty, keep the old file for inspection, and make sure
    // the next flush puts a good file in its place.
    s.load = Prefs::LoadResult::Damaged;
    s.dirty = true;
    s.asidePending = !KeepAside(s);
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
        text += EncodeKey(key);
        text += '=';
        text += std::to_string(value);
        text += '\n';
    }
    char end[48];
    std::snprintf(end, sizeof end, "%zu %08x\n", values.size(), static_cast<unsigned>(Crc32(text)));
    text += EndTag;
    text += end;
    return text;
}

bool Prefs::Parse(std::string_view text, std::map<std::string, int32_t>& out) {
    if (!text.starts_with(Header) || !text.ends_with('\n')) return false;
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
    if (s.asidePending && !KeepAside(s)) return false;
    if (!WriteFileAtomic(s.path, Serialize(s.values))) return false;
    s.dirty = false;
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

}  // namespace tw
