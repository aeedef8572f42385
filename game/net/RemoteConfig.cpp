/*
 * Turns the text of a remote JSON document into live gravity, tuning and track records, and
 * handles its cached copy, the server address, versions and colours. Text passes through
 * Prepared::From, which parses and clamps it, then through Apply, which resets the records to a
 * snapshot and lays the document over them. Cache and network share that path, but a document that
 * needed clamping is applied only from the network and is never stored. The snapshot has to be
 * taken before the first override reaches the catalogue, because every later reset restores from
 * it.
 */
#include "game/net/RemoteConfig.h"

#include "game/core/Gravity.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "engine/platform/File.h"
#include "engine/platform/Http.h"
#include "engine/platform/Paths.h"
#include "game/core/MapInfo.h"
#include "game/core/Tuning.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#ifndef TW_SERVER_URL
// Used as written, without SetServerUrl's trimming and checks, so a build that defines its own
// value must give https and no trailing slash.
#define TW_SERVER_URL "https://tumblewick.example.com"
#endif

namespace tw {
namespace {

std::string& Server() {
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static std::string url = TW_SERVER_URL;
    return url;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    // Only s is folded, so prefix must be passed in lower case.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(s[i]) != prefix[i]) return false;
    return true;
}

// "https://" followed by a host (not an empty authority).
bool IsHttpsAddress(std::string_view s) {
    constexpr size_t rest = 8;
    if (!StartsWithNoCase(s, "https://")) return false;
    return rest < s.size() && s[rest] != '/' && s[rest] != '?' && s[rest] != '#';
}

// The scheme of an address: letters, digits, '+', '-', '.' after a first letter, up to a ':'
// that comes before any '/', '?' or '#'. Empty when the text is a relative path.
std::string_view SchemeOf(std::string_view s) {
    if (s.empty() || !((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'))) return {};
    for (size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        // "downloads/x.apk" stops at the slash and has no scheme, while "host:80/x" yields "host",
        // which UpdateLink then refuses as not https.
        if (c == ':') return s.substr(0, i);
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '+' || c == '-' || c == '.';
        if (!ok) return {};
    }
    return {};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A version part as C#'s int parse reads it: optional surrounding spaces and sign, decimal
// digits, within int's range; anything else is 0.
long long PartValue(std::string_view part) {
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    // from_chars takes a minus but no plus, so the plus goes here. "+-5" keeps its plus and
    // therefore reads as 0.
    if (part.size() > 1 && part.front() == '+' && part[1] != '-') part.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // Trailing text as in "1b" leaves end short of the last character, and a number beyond int
    // sets ec; both give 0.
    if (ec != std::errc() || end != part.data() + part.size() || part.empty()) return 0;
    return value;
}

void Log(const std::string& line) {
    if (RemoteConfig::LogStream) *RemoteConfig::LogStream << "[RemoteConfig] " << line << std::endl;
}

// The empty optional means that no snapshot was taken yet, which is what Snapshot tests.
std::optional<std::array<RemoteConfig::MapInfoSnapshot, 11>>& Snap() {
    static std::optional<std::array<RemoteConfig::MapInfoSnapshot, 11>> snap;
    return snap;
}

void SetColor(const std::string& text, Color& field) {
    // TryColor clears its output when parsing fails, so it writes to a temporary and an empty or
    // malformed text leaves field alone.
    Color c;
    if (RemoteConfig::TryColor(text, c)) field = c;
}

std::string Number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}
std::string Number(int v) {
    return std::to_string(v);
}

// One key's values taken into [lo, hi]: how many, and the first as "name was" and "now".
struct Tally {
    std::string key, range;
    // Counts every changed value of the key, while first and now describe only the earliest one.
    size_t count = 0;
    std::string first, now;

    Tally(std::string k, std::string r) : key(std::move(k)), range(std::move(r)) {}
    // name() is asked only for the first value out of range: most values build no text.
    template <typename T, typename Name>
    void Take(const Name& name, T& v, T lo, T hi) {
        // Written as a negated comparison so that NaN leaves here too, along with zero and
        // negative values.
        if (!(v > 0) || (v >= lo && v <= hi)) return;
        T was = v;
        // With 1..40, 50 becomes 40 and 0.5 becomes 1.
        v = v < lo ? lo : hi;
        if (count++ > 0) return;
        first = name() + " " + Number(was);
        now = Number(v);
    }
};

// Why a prepared document cannot apply at all, as its log line; none when it can.
std::optional<std::string> Refusal(const RemoteConfig::Prepared& doc) {
    switch (doc.Outcome) {
        case RemoteConfigData::Outcome::BadJson:
            return "плохой JSON: " + doc.Error;
        case RemoteConfigData::Outcome::Nothing:
            // One outcome covers both cases; Blank only selects the message.
            return doc.Blank ? "пустой документ" : "документ не объект JSON";
        case RemoteConfigData::Outcome::Mapped:
            break;
    }
    return std::nullopt;
}

}  // namespace

void RemoteConfig::Snapshot() {
    if (Snap()) return;
    auto& snap = Snap().emplace();
    const auto& all = MapInfo::All();
    for (size_t i = 0; i < all.size(); ++i) {
        const MapInfo& m = all[i];
        // Filled by position, so the order must match MapInfoSnapshot's fields: two swapped
        // colours or texts would still compile. The array has 11 slots, so the catalogue may not
        // hold more records than that.
        snap[i] = {m.Name,   m.Desc,        m.Hint,  m.Sky,   m.Horizon,
                   m.Accent, m.GroundColor, m.Star2, m.Star3, m.GravityScale};
    }
}

const std::array<RemoteConfig::MapInfoSnapshot, 11>& RemoteConfig::Defaults() {
    Snapshot();
    return *Snap();
}

RemoteConfig::Prepared RemoteConfig::Prepared::From(std::string_view json) {
    Prepared p;
    p.Outcome = RemoteConfigData::FromJson(json, p.Doc, p.Error);
    p.Blank = json.find_first_not_of(" \t\r\n") == std::string_view::npos;
    // Only a mapped document has values to clamp; for the other outcomes Clamped stays empty and
    // Refusal decides.
    if (p.Outcome == RemoteConfigData::Outcome::Mapped) p.Clamped = Clamp(p.Doc);
    return p;
}

std::vector<std::string> RemoteConfig::Clamp(RemoteConfigData& doc) {
    // Number is chosen by type: floats print as "1..40", and the integer limit prints as 10000000
    // where %g would give 1e+07.
    auto range = [](auto lo, auto hi) { return Number(lo) + ".." + Number(hi); };
    std::vector<std::string> lines;
    auto report = [&](const Tally& t) {
        if (t.count == 1) lines.push_back(t.first + " вне " + t.range + ": взято " + t.now);
        // A document may repeat a key in thousands of entries: one line for all of them.
        if (t.count > 1)
            lines.push_back(t.key + " вне " + t.range + ", значений: " + std::to_string(t.count) +
                            "; первое " + t.first + ": взято " + t.now);
    };
    // Each top-level key gets its own tally with a single value, so it is reported in the short
    // form.
    auto top = [&](const char* name, float& v, Range r) {
        Tally t{name, range(r.Min, r.Max)};
        t.Take([name] { return std::string(name); }, v, r.Min, r.Max);
        report(t);
    };
    top("gravity", doc.gravity, GravityRange);
    top("spinMul", doc.spinMul, MulRange);
    top("bounceMul", doc.bounceMul, MulRange);
    top("driftMul", doc.driftMul, MulRange);

    const std::string stars = range(1, MaxStarScore);
    // These live outside the loop so that they collect over all entries and report once per key.
    Tally star2{"maps[].star2", stars}, star3{"maps[].star3", stars},
        scale{"maps[].gravityScale", range(GravityScaleRange.Min, GravityScaleRange.Max)};
    for (MapOverride& m : doc.maps) {
        // Returns a callable instead of a string, so the name is built only when Take asks for it.
        // It refers to m and must not outlive this pass of the loop.
        const auto at = [&m](const char* key) {
            return [&m, key] { return "maps[" + std::to_string(m.index) + "]." + key; };
        };
        star2.Take(at("star2"), m.star2, 1, MaxStarScore);
        star3.Take(at("star3"), m.star3, 1, MaxStarScore);
        scale.Take(at("gravityScale"), m.gravityScale, GravityScaleRange.Min,
                   GravityScaleRange.Max);
    }
    report(star2);
    report(star3);
    report(scale);
    return lines;
}

bool RemoteConfig::Apply(std::string_view json, bool fromNetwork) {
    return Apply(Prepared::From(json), fromNetwork);
}

bool RemoteConfig::Apply(Prepared doc, bool fromNetwork) {
    // Checked before anything is written, so a refused document leaves the previous one fully in
    // force.
    if (std::optional<std::string> why = Refusal(doc)) {
        Log(*why);
        return false;
    }
    for (const std::string& line : doc.Clamped) Log(line);
    // Takes the snapshot if nobody has yet, which must happen before the loops below change the
    // catalogue.
    const auto& defaults = Defaults();
    // Must come before the next two statements and ApplyTexts, which all read current.
    current = std::move(doc.Doc);
    Gravity::Base = BaseGravity();
    Tuning::Set(current.spinMul, current.bounceMul, current.driftMul);

    auto& all = MapInfo::All();
    // Resetting every record first removes overrides of an earlier document: if the cache set
    // star2 and the server's document omits it, the built-in value returns. Texts are left to
    // ApplyTexts, since they depend on the language.
    for (size_t i = 0; i < all.size(); ++i) {
        MapInfo& m = all[i];
        const MapInfoSnapshot& d = defaults[i];
        m.Sky = d.Sky;
        m.Horizon = d.Horizon;
        m.Accent = d.Accent;
        m.GroundColor = d.Ground;
        m.Star2 = d.Star2;
        m.Star3 = d.Star3;
        m.GravityScale = d.GravityScale;
    }
    // Entries are laid on in document order, field by field. If two name the same track, the later
    // one wins only for the fields it sets.
    for (const MapOverride& o : current.maps) {
        if (o.index < 0 || o.index >= static_cast<int>(all.size())) continue;
        MapInfo& m = all[static_cast<size_t>(o.index)];
        SetColor(o.sky, m.Sky);
        SetColor(o.horizon, m.Horizon);
        SetColor(o.accent, m.Accent);
        SetColor(o.ground, m.GroundColor);
        if (o.star2 > 0) m.Star2 = o.star2;
        if (o.star3 > 0) m.Star3 = o.star3;
        if (o.gravityScale > 0) m.GravityScale = o.gravityScale;
    }

    ApplyTexts();

    Log("применён v" + std::to_string(current.configVersion) + " (" +
        (fromNetwork ? "сервер" : "кеш") + ")");
    // Raised last, so listeners find gravity, tuning, records and texts already updated.
    Applied.Invoke();
    return true;
}

void RemoteConfig::ApplyTexts() {
    auto& all = MapInfo::All();
    // Starting from the built-in texts drops those of an earlier document or language before the
    // overrides go on.
    for (size_t i = 0; i < all.size(); ++i) MapInfo::SetBuiltInTexts(all[i], static_cast<int>(i));
    // The document's texts are its own language: shown as sent, whatever the game's.
    for (const MapOverride& o : current.maps) {
        if (o.index < 0 || o.index >= static_cast<int>(all.size())) continue;
        MapInfo& m = all[static_cast<size_t>(o.index)];
        // An empty text means not set, so a document cannot blank out a built-in one.
        if (!o.name.empty()) m.Name = o.name;
        if (!o.desc.empty()) m.Desc = o.desc;
        if (!o.hint.empty()) m.Hint = LineBreaks(o.hint);
    }
}

void RemoteConfig::ApplyCache() {
    const std::string path = CachePath();
    CleanTemporaries(path);  // left by a kill while the last document was being cached
    std::error_code ec;
    // A missing file is normal on a first start and returns silently; ec is set only when the
    // lookup itself failed.
    if (!std::filesystem::exists(path, ec)) {
        if (ec) Log("cache: " + ec.message());
        return;
    }
    std::string text, error;
    // The default download limit also caps the cache file. After a failed read the file stays
    // where it is.
    if (!ReadFile(path, text, HttpOptions{}.MaxBodyBytes, &error)) {
        Log("cache: cannot read " + path + ": " + error);
        return;
    }
    Prepared doc = Prepared::From(text);
    std::optional<std::string> why = Refusal(doc);
    // OnFetched stores only documents within range, so a single clamped number is enough to reject
    // the file.
    if (!why && !doc.Clamped.empty()) why = doc.Clamped.front();
    if (why) {
        // Never applied, and gone so that the next start does not trip over it again.
        bool removed = std::filesystem::remove(path, ec);
        Log("cache: " + *why + "; " + (removed ? "удалён" : "не удалось удалить: " + ec.message()));
        return;
    }
    Apply(std::move(doc), false);
}

void RemoteConfig::OnFetched(const HttpResult& result) {
    // After a failed request the empty Prepared is only a placeholder: the other overload returns
    // before looking at it.
    OnFetched(result, result.Ok ? Prepared::From(result.Body) : Prepared{});
}

void RemoteConfig::OnFetched(const HttpResult& result, Prepared doc) {
    if (!result.Ok) {
        Log("нет связи с сервером: " + result.Error);
        return;
    }
    // Handled apart because such an answer has no body and would otherwise be logged as an empty
    // document.
    if (result.Status == 204) {
        Log("сервер не прислал документ (HTTP 204)");
        return;
    }
    // Only a document that applies as it stands is kept for later starts.
    const bool inRange = doc.Clamped.empty();
    // inRange is read beforehand because Apply consumes doc. The body is stored as received, so
    // the next start parses the same text; a failed write only means starting without this copy.
    if (Apply(std::move(doc), true) && inRange)
        WriteFileAtomic(CachePath(), result.Body, nullptr, LinkAtPath::Replace);
}

bool RemoteConfig::UpdateAvailable(std::string_view appVersion) {
#if defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
    return false;
#endif
    // Without a usable link the box would have nothing to open.
    if (current.latestVersion.empty() || UpdateLink(current.apkUrl).empty()) return false;
    return CompareVersions(current.latestVersion, appVersion) > 0;
}

const std::string& RemoteConfig::ServerUrl() {
    return Server();
}

bool RemoteConfig::SetServerUrl(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    if (!IsHttpsAddress(url)) return false;
    // unsigned char keeps bytes above 0x7f from comparing as negative and being refused as control
    // characters.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    // Reached only after both checks, so a refused address leaves the earlier one in use.
    Server() = std::move(url);
    return true;
}

std::string RemoteConfig::ConfigUrl() {
    return ServerUrl() + "/api/config.json";
}

std::string RemoteConfig::RequestUrl(int64_t utcTicks) {
    return ConfigUrl() + "?t=" + std::to_string(utcTicks);
}

std::string RemoteConfig::CachePath() {
    return Paths::InData("remote_config.json");
}

int RemoteConfig::CompareVersions(std::string_view a, std::string_view b) {
    // Walk both texts part by part; a text that ran out reads as 0 parts. Empty parts count.
    size_t i = 0, j = 0;
    // Flags, not positions, mark the end: after "1." the index equals the length, yet one empty
    // part is still to be read.
    bool aLeft = true, bLeft = true;
    while (aLeft || bLeft) {
        long long x = 0, y = 0;
        if (aLeft) {
            size_t dot = a.find('.', i);
            x = PartValue(a.substr(i, dot == std::string_view::npos ? dot : dot - i));
            if (dot == std::string_view::npos) {
                aLeft = false;
            } else {
                i = dot + 1;
            }
        }
        if (bLeft) {
            size_t dot = b.find('.', j);
            y = PartValue(b.substr(j, dot == std::string_view::npos ? dot : dot - j));
            if (dot == std::string_view::npos) {
                bLeft = false;
            } else {
                j = dot + 1;
            }
        }
        // The first difference decides: "1.10" beats "1.9" because 10 > 9. "1.2" equals "1.2.0"
        // because the missing part counts as 0.
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool RemoteConfig::TryColor(std::string_view hex, Color& out) {
    out = Color::Clear();
    if (hex.size() < 2 || hex[0] != '#') return false;
    std::string_view d = hex.substr(1);
    size_t n = d.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    bool shortForm = n <= 4;
    size_t channels = shortForm ? n : n / 2;
    // Alpha starts at 1 and is overwritten only when a fourth channel is given.
    float v[4] = {0, 0, 0, 1};
    for (size_t c = 0; c < channels; ++c) {
        // The short form uses each digit twice: in "#F80" the 8 reads as 88 hex, 136, giving about
        // 0.533.
        int hi = HexDigit(d[shortForm ? c : c * 2]);
        int lo = HexDigit(d[shortForm ? c : c * 2 + 1]);
        if (hi < 0 || lo < 0) return false;
        v[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Color(v[0], v[1], v[2], v[3]);
    return true;
}

std::string RemoteConfig::UpdateLink(std::string_view apkUrl) {
    if (apkUrl.empty()) return {};
    for (unsigned char c : apkUrl)
        if (c <= ' ' || c == 0x7f) return {};
    // A text with a scheme must be https with a host; one without is treated as a path on the
    // server.
    if (!SchemeOf(apkUrl).empty()) {
        if (!IsHttpsAddress(apkUrl)) return {};
        return std::string(apkUrl);
    }
    // A path on the server. Without the slash, "downloads/x.apk" or "@host" would run into
    // the server's host name.
    std::string link = ServerUrl();
    if (apkUrl.front() != '/') link += '/';
    link += apkUrl;
    return link;
}

// Built by appending: GCC 12 at -O3 takes an
// in-place replace for overlapping copies and refuses to build.
std::string RemoteConfig::LineBreaks(const std::string& text) {
    std::string out;
    // The result is never longer than text, so one allocation is enough.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The bounds test keeps a lone backslash at the end of the text as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace tw
