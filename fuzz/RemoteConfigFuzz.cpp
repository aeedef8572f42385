// Fuzz target: remote document text onto RemoteConfigData, and the helpers that read the
// mapped texts. Checks, beyond "no crash, no leak, no undefined behaviour":
// - a failed mapping leaves the record at its defaults, and only bad JSON carries an error;
// - mapping is stable: the mapped record written back as JSON maps to the same record;
// - the update link is empty or a web address without spaces or control characters;
// - version comparison is antisymmetric and in {-1, 0, 1};
// - a colour that does not parse reads as (0, 0, 0, 0).
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/net/RemoteConfig.h"
#include "game/net/RemoteConfigData.h"

namespace {

using tw::RemoteConfig;
using tw::RemoteConfigData;

#define FUZZ_CHECK(cond)                                                           \
    do {                                                                           \
        if (!(cond)) {                                                             \
            std::fprintf(stderr, "check failed: %s (line %d)\n", #cond, __LINE__); \
            std::abort();                                                          \
        }                                                                          \
    } while (0)

nlohmann::json ToJson(const RemoteConfigData& d) {
    nlohmann::json o = {{"configVersion", d.configVersion},
                        {"latestVersion", d.latestVersion},
                        {"apkUrl", d.apkUrl},
                        {"updateMessage", d.updateMessage},
                        {"news", d.news},
                        {"gravity", d.gravity},
                        {"spinMul", d.spinMul},
                        {"bounceMul", d.bounceMul},
                        {"driftMul", d.driftMul},
                        {"maps", nlohmann::json::array()}};
    for (const tw::MapOverride& m : d.maps) {
        o["maps"].push_back({{"index", m.index},
                             {"name", m.name},
                             {"desc", m.desc},
                             {"hint", m.hint},
                             {"sky", m.sky},
                             {"horizon", m.horizon},
                             {"accent", m.accent},
                             {"ground", m.ground},
                             {"star2", m.star2},
                             {"star3", m.star3},
                             {"gravityScale", m.gravityScale}});
    }
    return o;
}

void CheckColor(const std::string& text) {
    tw::Color c(0.5f, 0.5f, 0.5f, 0.5f);
    if (!RemoteConfig::TryColor(text, c)) FUZZ_CHECK(c == tw::Color::Clear());
    FUZZ_CHECK(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1 && c.a >= 0 &&
               c.a <= 1);
}

void CheckLink(const std::string& apkUrl) {
    std::string link = RemoteConfig::UpdateLink(apkUrl);
    if (link.empty()) return;
    auto lower = [](std::string s) {
        for (char& ch : s)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        return s;
    };
    std::string head = lower(link.substr(0, 8));
    FUZZ_CHECK(head.rfind("https://", 0) == 0 || head.rfind("http://", 0) == 0);
    for (unsigned char ch : link) FUZZ_CHECK(ch > ' ' && ch != 0x7f);
}

void CheckVersions(const std::string& a, const std::string& b) {
    int ab = RemoteConfig::CompareVersions(a, b);
    FUZZ_CHECK(ab >= -1 && ab <= 1);
    FUZZ_CHECK(RemoteConfig::CompareVersions(b, a) == -ab);
    FUZZ_CHECK(RemoteConfig::CompareVersions(a, a) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    RemoteConfigData d;
    d.news = "stale";
    std::string error;
    RemoteConfigData::Outcome outcome = RemoteConfigData::FromJson(text, d, error);
    if (outcome != RemoteConfigData::Outcome::Mapped) {
        FUZZ_CHECK(d == RemoteConfigData{});
        FUZZ_CHECK((outcome == RemoteConfigData::Outcome::BadJson) == !error.empty());
        return 0;
    }
    FUZZ_CHECK(error.empty());

    RemoteConfigData again;
    FUZZ_CHECK(RemoteConfigData::FromJson(ToJson(d).dump(), again, error) ==
               RemoteConfigData::Outcome::Mapped);
    FUZZ_CHECK(again == d);

    CheckLink(d.apkUrl);
    CheckVersions(d.latestVersion, "1.0.3");
    CheckVersions(d.latestVersion, d.updateMessage);
    for (const tw::MapOverride& m : d.maps) {
        for (const std::string* c : {&m.sky, &m.horizon, &m.accent, &m.ground}) CheckColor(*c);
        CheckLink(m.name);
        CheckVersions(m.name, m.desc);
    }
    return 0;
}
