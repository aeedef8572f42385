// Fuzz target: remote document text onto RemoteConfigData, applied to the catalogue and the
// tuning, and the helpers that read the mapped texts. Checks, beyond "no crash, no leak, no
// undefined behaviour":
// - a failed mapping leaves the record at its defaults, and only bad JSON carries an error;
// - mapping is stable: the mapped record written back as JSON maps to the same record;
// - Apply succeeds exactly when mapping does; a failed Apply changes nothing; a successful one
//   leaves positive finite multipliers, gravity and gravity scales, colours in range, and an
//   empty document afterwards restores every record to its built-in values;
// - the update link is empty or a web address without spaces or control characters;
// - version comparison is antisymmetric and in {-1, 0, 1};
// - a colour that does not parse reads as (0, 0, 0, 0).
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/core/MapInfo.h"
#include "game/core/Tuning.h"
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
    FUZZ_CHECK(lower(link.substr(0, 8)) == "https://");
    for (unsigned char ch : link) FUZZ_CHECK(ch > ' ' && ch != 0x7f);
}

void CheckVersions(const std::string& a, const std::string& b) {
    int ab = RemoteConfig::CompareVersions(a, b);
    FUZZ_CHECK(ab >= -1 && ab <= 1);
    FUZZ_CHECK(RemoteConfig::CompareVersions(b, a) == -ab);
    FUZZ_CHECK(RemoteConfig::CompareVersions(a, a) == 0);
}

bool InRange(tw::Color c) {
    return c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1 && c.a >= 0 &&
           c.a <= 1;
}

bool Within(float v, RemoteConfig::Range r) {
    return std::isfinite(v) && v >= r.Min && v <= r.Max;
}

bool AtDefaults() {
    const auto& all = tw::MapInfo::All();
    const auto& d = RemoteConfig::Defaults();
    for (size_t i = 0; i < all.size(); ++i) {
        const tw::MapInfo& m = all[i];
        if (m.Name != d[i].Name || m.Desc != d[i].Desc || m.Hint != d[i].Hint ||
            !(m.Sky == d[i].Sky) || !(m.Horizon == d[i].Horizon) || !(m.Accent == d[i].Accent) ||
            !(m.GroundColor == d[i].Ground) || m.Star2 != d[i].Star2 || m.Star3 != d[i].Star3 ||
            m.GravityScale != d[i].GravityScale)
            return false;
    }
    return tw::Tuning::SpinMul == 1 && tw::Tuning::BounceMul == 1 && tw::Tuning::DriftMul == 1 &&
           RemoteConfig::BaseGravity() == RemoteConfig::DefaultGravity;
}

int applied = 0;

void CheckApply(std::string_view text, bool mapped) {
    // Every run starts from the built-in state (an empty document restores it).
    FUZZ_CHECK(AtDefaults());
    int before = applied;
    bool ok = RemoteConfig::Apply(text, true);
    FUZZ_CHECK(ok == mapped);
    FUZZ_CHECK(applied == before + (ok ? 1 : 0));
    if (!ok) {
        FUZZ_CHECK(AtDefaults());
        return;
    }
    // Whatever the document says, the physics gets numbers within their ranges.
    FUZZ_CHECK(Within(tw::Tuning::SpinMul, RemoteConfig::MulRange) &&
               Within(tw::Tuning::BounceMul, RemoteConfig::MulRange) &&
               Within(tw::Tuning::DriftMul, RemoteConfig::MulRange) &&
               Within(RemoteConfig::BaseGravity(), RemoteConfig::GravityRange));
    for (const tw::MapInfo& m : tw::MapInfo::All()) {
        FUZZ_CHECK(Within(m.GravityScale, RemoteConfig::GravityScaleRange));
        FUZZ_CHECK(m.Star2 >= 0 && m.Star2 <= RemoteConfig::MaxStarScore && m.Star3 >= 0 &&
                   m.Star3 <= RemoteConfig::MaxStarScore);
        FUZZ_CHECK(InRange(m.Sky) && InRange(m.Horizon) && InRange(m.Accent) &&
                   InRange(m.GroundColor));
    }
    FUZZ_CHECK(RemoteConfig::Apply("{}", false));
    FUZZ_CHECK(AtDefaults());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RemoteConfig::LogStream = nullptr;
    RemoteConfig::Snapshot();
    RemoteConfig::Applied.Add([] { ++applied; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    RemoteConfigData d;
    d.news = "stale";
    std::string error;
    RemoteConfigData::Outcome outcome = RemoteConfigData::FromJson(text, d, error);
    CheckApply(text, outcome == RemoteConfigData::Outcome::Mapped);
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
