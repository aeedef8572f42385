/*
 * Feeds JSON documents to RemoteConfig and checks what they leave in global state: the track
 * catalogue, the base gravity, the tuning factors, the parsed document and the log. An accepted
 * document replaces the one before it, so a value it leaves out goes back to the built-in one; a
 * rejected document changes nothing. The second fixture adds a temporary data folder and follows a
 * document from the server's answer into the cache file and back at the next start. Because the
 * state outlives a test, the built-in catalogue is captured before a test applies anything, and
 * the state is reset afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/platform/Http.h"
#include "game/core/MapInfo.h"
#include "game/core/Tuning.h"
#include "game/net/RemoteConfig.h"
#include "tests/support/TempDataDir.h"

namespace tw {
namespace {

// Global state in, global state out: every test starts and ends with the built-in catalogue,
// tuning and an empty document, and reads the log lines it caused.
class RemoteConfigApply : public ::testing::Test {
protected:
    void SetUp() override {
        // Snapshot comes first, since the reset to built-in values rests on it; the copy taken
        // next is the tests' own measure, independent of Defaults().
        RemoteConfig::Snapshot();
        builtIn = MapInfo::All();
        RemoteConfig::LogStream = &log;
        token = RemoteConfig::Applied.Add([this] { ++applied; });
    }
    // The order matters: the stream is detached first so that the reset leaves no line in the log,
    // the empty document then drops the overrides, and the pointer must end on std::cerr because
    // the log member dies with the fixture. The last check catches a listed field that the reset
    // fails to restore.
    void TearDown() override {
        RemoteConfig::LogStream = nullptr;
        RemoteConfig::Apply("{}", false);
        RemoteConfig::Applied.Remove(token);
        RemoteConfig::LogStream = &std::cerr;
        ExpectRecordsAreBuiltIn();
    }
    // Reads and empties the log, so a check sees just the lines written since the call before. A
    // call whose result is dropped clears away what earlier steps logged.
    std::string TakeLog() {
        std::string s = log.str();
        log.str("");
        return s;
    }
    // Compares the ten fields that map entries override in these tests. A new overridable field
    // has to be added here too, or its leak into the next test goes unnoticed.
    void ExpectRecordsAreBuiltIn() {
        const auto& all = MapInfo::All();
        for (size_t i = 0; i < all.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i));
            EXPECT_EQ(all[i].Name, builtIn[i].Name);
            EXPECT_EQ(all[i].Desc, builtIn[i].Desc);
            EXPECT_EQ(all[i].Hint, builtIn[i].Hint);
            EXPECT_EQ(all[i].Sky, builtIn[i].Sky);
            EXPECT_EQ(all[i].Horizon, builtIn[i].Horizon);
            EXPECT_EQ(all[i].Accent, builtIn[i].Accent);
            EXPECT_EQ(all[i].GroundColor, builtIn[i].GroundColor);
            EXPECT_EQ(all[i].Star2, builtIn[i].Star2);
            EXPECT_EQ(all[i].Star3, builtIn[i].Star3);
            EXPECT_EQ(all[i].GravityScale, builtIn[i].GravityScale);
        }
    }

    std::array<MapInfo, 11> builtIn;
    std::ostringstream log;
    int applied = 0;
    Event<>::Token token = 0;
};

TEST_F(RemoteConfigApply, OverridesThenRestoresWhenALaterDocumentDropsThem) {
    // In the raw string the hint holds two backslashes and an n. JSON decoding leaves one
    // backslash and the n, and Apply turns that pair into a line break.
    ASSERT_TRUE(RemoteConfig::Apply(R"({"configVersion": 7, "maps": [
        {"index": 3, "name": "Крыши-2", "desc": "Новое описание", "hint": "Строка\\nвторая",
         "sky": "#102030", "horizon": "#fff", "accent": "#ff000080", "ground": "#0f08",
         "star2": 900, "star3": 2500, "gravityScale": 0.5}]})",
                                    true));
    EXPECT_EQ(TakeLog(), "[RemoteConfig] применён v7 (сервер)\n");
    EXPECT_EQ(applied, 1);
    const MapInfo& m = MapInfo::All()[3];
    EXPECT_EQ(m.Name, "Крыши-2");
    EXPECT_EQ(m.Desc, "Новое описание");
    EXPECT_EQ(m.Hint, "Строка\nвторая") << "backslash-n becomes a line break";
    EXPECT_EQ(m.Sky, Color(0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1));
    // A short colour doubles each digit: #fff stands for ffffff and #0f08 for 00ff0088. The fourth
    // pair is the alpha, and without one the colour is opaque.
    EXPECT_EQ(m.Horizon, Color(1, 1, 1, 1));
    EXPECT_EQ(m.Accent, Color(1, 0, 0, 0x80 / 255.0f));
    EXPECT_EQ(m.GroundColor, Color(0, 1, 0, 0x88 / 255.0f));
    EXPECT_EQ(m.Star2, 900);
    EXPECT_EQ(m.Star3, 2500);
    EXPECT_FLOAT_EQ(m.GravityScale, 0.5f);
    // Untouched fields and records keep their built-in values.
    EXPECT_EQ(m.Ambient, builtIn[3].Ambient);
    EXPECT_EQ(MapInfo::All()[2].Name, builtIn[2].Name);

    // No tracks are named here, so the entry for track 3 must vanish completely instead of staying
    // underneath. The false marks the cache as the source, which shows only in the wording of the
    // log line.
    ASSERT_TRUE(RemoteConfig::Apply(R"({"configVersion": 8, "news": "x"})", false));
    EXPECT_EQ(TakeLog(), "[RemoteConfig] применён v8 (кеш)\n");
    ExpectRecordsAreBuiltIn();
    EXPECT_EQ(RemoteConfig::Current().news, "x");
}

TEST_F(RemoteConfigApply, GravityAndTuningFallBackWhenNotPositive) {
    ASSERT_TRUE(RemoteConfig::Apply(
        R"({"gravity": 9.5, "spinMul": 1.5, "bounceMul": 0.75, "driftMul": 2})", true));
    EXPECT_FLOAT_EQ(RemoteConfig::BaseGravity(), 9.5f);
    EXPECT_FLOAT_EQ(Tuning::SpinMul, 1.5f);
    EXPECT_FLOAT_EQ(Tuning::BounceMul, 0.75f);
    EXPECT_FLOAT_EQ(Tuning::DriftMul, 2.0f);

    // Zero, negative, missing or mistyped: back to 13 and 1, whatever the last document said.
    ASSERT_TRUE(RemoteConfig::Apply(R"({"gravity": 0, "spinMul": -1, "bounceMul": "2"})", true));
    EXPECT_EQ(RemoteConfig::BaseGravity(), 13.0f);
    EXPECT_EQ(Tuning::SpinMul, 1.0f);
    EXPECT_EQ(Tuning::BounceMul, 1.0f);
    EXPECT_EQ(Tuning::DriftMul, 1.0f);
}

TEST_F(RemoteConfigApply, SkipsWhatDoesNotQualifyAndLaterEntriesWinFieldByField) {
    ASSERT_TRUE(RemoteConfig::Apply(R"({"maps": [
        {"name": "без номера", "star2": 5},
        {"index": -1, "name": "minus"}, {"index": 11, "name": "eleven"},
        {"index": 1, "name": "", "desc": "", "hint": "", "sky": "red", "horizon": "#12345",
         "accent": "", "ground": "#gggggg", "star2": 0, "star3": -100, "gravityScale": -2},
        {"index": 10, "name": "Первый", "star2": 111, "sky": "#000"},
        {"index": 10, "name": "Второй", "sky": "nope"}
    ]})",
                                    true));
    // Record 0 is part of the loop, so an entry without an index must be skipped and not taken as
    // index 0; −1 and 11 fall outside 0 to 10.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(MapInfo::All()[i].Name, builtIn[i].Name);
        EXPECT_EQ(MapInfo::All()[i].Star2, builtIn[i].Star2);
    }
    const MapInfo& one = MapInfo::All()[1];
    EXPECT_EQ(one.Hint, builtIn[1].Hint);
    EXPECT_EQ(one.Sky, builtIn[1].Sky);
    EXPECT_EQ(one.Horizon, builtIn[1].Horizon);
    EXPECT_EQ(one.GroundColor, builtIn[1].GroundColor);
    EXPECT_EQ(one.Star3, builtIn[1].Star3);
    EXPECT_EQ(one.GravityScale, builtIn[1].GravityScale);
    const MapInfo& ten = MapInfo::All()[10];
    EXPECT_EQ(ten.Name, "Второй");
    // The second entry for track 10 gives no star2, so the first one's 111 stands, although the
    // name above comes from the second.
    EXPECT_EQ(ten.Star2, 111);
    EXPECT_EQ(ten.Sky, Color(0, 0, 0, 1)) << "an unparsable later colour keeps the earlier one";
}

TEST_F(RemoteConfigApply, FailuresChangeNothing) {
    ASSERT_TRUE(RemoteConfig::Apply(
        R"({"configVersion": 2, "gravity": 20, "maps": [{"index": 0, "name": "A"}]})", true));
    TakeLog();
    const RemoteConfigData before = RemoteConfig::Current();

    // The text breaks off inside the array. The parse has to fail before any of it is applied, so
    // version 2 stays in force.
    EXPECT_FALSE(RemoteConfig::Apply(R"({"configVersion": 3, "maps": [)", true));
    std::string line = TakeLog();
    EXPECT_EQ(line.rfind("[RemoteConfig] плохой JSON: ", 0), 0u) << line;
    // Checks that some parser message follows the prefix without tying the test to its wording.
    EXPECT_GT(line.size(), std::string("[RemoteConfig] плохой JSON: \n").size());

    // Nothing to map is a failure like any other and says so.
    const std::pair<const char*, const char*> nothing[] = {
        {"", "пустой документ"},
        {" \r\n", "пустой документ"},
        {"null", "документ не объект JSON"},
        {"[1, 2]", "документ не объект JSON"},
        {"\"text\"", "документ не объект JSON"},
        {"5", "документ не объект JSON"},
    };
    for (const auto& [text, why] : nothing) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(RemoteConfig::Apply(text, true));
        EXPECT_EQ(TakeLog(), std::string("[RemoteConfig] ") + why + "\n");
    }
    EXPECT_EQ(RemoteConfig::Current(), before);
    EXPECT_EQ(MapInfo::All()[0].Name, "A");
    EXPECT_FLOAT_EQ(RemoteConfig::BaseGravity(), 20.0f);
    // Still the one call from the first document: a failed Apply does not notify the subscribers.
    EXPECT_EQ(applied, 1);
}

TEST_F(RemoteConfigApply, SnapshotIsTakenOnce) {
    ASSERT_TRUE(RemoteConfig::Apply(R"({"maps": [{"index": 0, "name": "Override"}]})", true));
    RemoteConfig::Snapshot();  // a second creation must not capture the override
    // Had the second call captured the catalogue as it stood, the name here would be "Override",
    // and later resets would bring that back.
    EXPECT_EQ(RemoteConfig::Defaults()[0].Name, builtIn[0].Name);
}

// Versions are compared number by number: 1.10 is newer than 1.9 because 10 > 9, and 1.2 equals
// 1.2.0. An announcement also needs a link, which in the accepted cases is a path starting with a
// slash or an https address.
TEST_F(RemoteConfigApply, UpdateAvailable) {
    struct Case {
        const char* doc;
        const char* app;
        bool available;
    } cases[] = {
        {R"({"latestVersion": "1.2", "apkUrl": "/tw.apk"})", "1.1.9", true},
        {R"({"latestVersion": "1.10", "apkUrl": "https://x.example/tw.apk"})", "1.9", true},
        {R"({"latestVersion": "1.2", "apkUrl": "/tw.apk"})", "1.2.0", false},
        {R"({"latestVersion": "1.2", "apkUrl": "/tw.apk"})", "1.3", false},
        {R"({"latestVersion": "1.2"})", "1.0", false},
        {R"({"apkUrl": "/tw.apk"})", "1.0", false},
        {R"({"latestVersion": "", "apkUrl": "/tw.apk"})", "", false},
        // A link the box would refuse to open announces nothing.
        {R"j({"latestVersion": "9", "apkUrl": "javascript:alert(1)"})j", "1.0", false},
        {R"({"latestVersion": "9", "apkUrl": "file:///sdcard/tw.apk"})", "1.0", false},
        {R"({"latestVersion": "9", "apkUrl": "http://x.example/tw.apk"})", "1.0", false},
        {R"({"latestVersion": "9", "apkUrl": "/a b.apk"})", "1.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.doc) + " app " + c.app);
        ASSERT_TRUE(RemoteConfig::Apply(c.doc, true));
        EXPECT_EQ(RemoteConfig::UpdateAvailable(c.app), c.available);
    }
}

// Adds a data folder of its own, so that the cache file of one test is not found by the next. As a
// member, the folder object is built before SetUp runs and outlives TearDown.
class RemoteConfigCache : public RemoteConfigApply {
protected:
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static HttpResult Fetched(std::string body) {
        HttpResult r;
        r.Ok = true;
        r.Status = 200;
        r.Body = std::move(body);
        return r;
    }
    TempDataDir data;
};

TEST_F(RemoteConfigCache, GoodNetworkDocumentsAreCachedAndReadAtStart) {
    // Fatal, because with a cache path outside the temporary folder the steps below would write
    // and delete files elsewhere.
    ASSERT_EQ(RemoteConfig::CachePath(), data.File("remote_config.json"));
    // A write killed half-way left its temporary file: gone at the next start.
    std::ofstream(data.File("remote_config.json.tmp-Ab12Cd")) << "{\"configVe";
    RemoteConfig::ApplyCache();  // no cache yet: nothing, quietly
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(applied, 0);
    EXPECT_FALSE(std::filesystem::exists(data.File("remote_config.json.tmp-Ab12Cd")));

    const std::string good = R"({"configVersion": 4, "maps": [{"index": 5, "name": "C"}]})";
    RemoteConfig::OnFetched(Fetched(good));
    EXPECT_EQ(TakeLog(), "[RemoteConfig] применён v4 (сервер)\n");
    EXPECT_EQ(Read(RemoteConfig::CachePath()), good);

    // Not JSON, or nothing to map: not applied, cache untouched.
    RemoteConfig::OnFetched(Fetched("<html>oops</html>"));
    RemoteConfig::OnFetched(Fetched(""));
    EXPECT_EQ(Read(RemoteConfig::CachePath()), good);
    EXPECT_EQ(RemoteConfig::Current().configVersion, 4);
    TakeLog();

    // A failed request is logged and changes nothing.
    HttpResult failed;
    failed.Status = 500;
    failed.Error = "HTTP 500";
    RemoteConfig::OnFetched(failed);
    EXPECT_EQ(TakeLog(), "[RemoteConfig] нет связи с сервером: HTTP 500\n");
    EXPECT_EQ(MapInfo::All()[5].Name, "C");

    // Next start: built-in values, then the cache.
    RemoteConfig::Apply("{}", false);
    TakeLog();
    RemoteConfig::ApplyCache();
    EXPECT_EQ(TakeLog(), "[RemoteConfig] применён v4 (кеш)\n");
    EXPECT_EQ(MapInfo::All()[5].Name, "C");
}

TEST_F(RemoteConfigCache, OutOfRangeDocumentsApplyClampedButAreNeverCachedOrReadBack) {
    const std::string good = R"({"configVersion": 1, "gravity": 12})";
    RemoteConfig::OnFetched(Fetched(good));
    // 1e30 is valid JSON and fits a float, so the document parses; what it breaks is the range
    // 1..40. The rest of it, such as news, still applies.
    const std::string huge = R"({"configVersion": 2, "gravity": 1e30, "news": "n"})";
    RemoteConfig::OnFetched(Fetched(huge));
    TakeLog();
    EXPECT_EQ(RemoteConfig::BaseGravity(), RemoteConfig::GravityRange.Max) << "applied, clamped";
    EXPECT_EQ(RemoteConfig::Current().news, "n");
    EXPECT_EQ(Read(RemoteConfig::CachePath()), good) << "the last good document stays cached";

    // A cache holding such numbers (an older game wrote it) is dropped, never applied.
    std::ofstream(RemoteConfig::CachePath(), std::ios::trunc) << huge;
    RemoteConfig::Apply("{}", false);
    TakeLog();
    // Taken after the reset, which raised the count itself, so that a difference later can come
    // only from ApplyCache.
    const int before = applied;
    RemoteConfig::ApplyCache();
    // One line, and none about an application: a cached document with a number out of range is
    // refused whole, unlike the same document from the server.
    EXPECT_EQ(TakeLog(), "[RemoteConfig] cache: gravity 1e+30 вне 1..40: взято 40; удалён\n");
    EXPECT_EQ(applied, before);
    EXPECT_EQ(RemoteConfig::BaseGravity(), RemoteConfig::DefaultGravity);
    EXPECT_FALSE(std::filesystem::exists(RemoteConfig::CachePath()));
}

TEST_F(RemoteConfigCache, EmptyAnswersAreLoggedAndChangeNothing) {
    const std::string good = R"({"configVersion": 3})";
    RemoteConfig::OnFetched(Fetched(good));
    TakeLog();
    HttpResult noContent = Fetched("");
    // A 204 answer is a success without a body and gets its own line with the status, while an
    // empty body with status 200 is reported as an empty document.
    noContent.Status = 204;
    RemoteConfig::OnFetched(noContent);
    EXPECT_EQ(TakeLog(), "[RemoteConfig] сервер не прислал документ (HTTP 204)\n");
    RemoteConfig::OnFetched(Fetched(""));
    EXPECT_EQ(TakeLog(), "[RemoteConfig] пустой документ\n");
    RemoteConfig::OnFetched(Fetched("[]"));
    EXPECT_EQ(TakeLog(), "[RemoteConfig] документ не объект JSON\n");
    EXPECT_EQ(RemoteConfig::Current().configVersion, 3);
    EXPECT_EQ(Read(RemoteConfig::CachePath()), good);
}

TEST_F(RemoteConfigCache, UnreadableOrBadCacheLeavesDefaults) {
    std::filesystem::create_directory(RemoteConfig::CachePath());  // exists, cannot be read
    RemoteConfig::ApplyCache();
    std::string line = TakeLog();
    EXPECT_EQ(line.rfind("[RemoteConfig] cache: ", 0), 0u) << line;
    EXPECT_EQ(applied, 0);

    // A cache that cannot be written: the document still applies, silently.
    RemoteConfig::OnFetched(Fetched(R"({"configVersion": 9})"));
    EXPECT_EQ(TakeLog(), "[RemoteConfig] применён v9 (сервер)\n");
    EXPECT_EQ(RemoteConfig::Current().configVersion, 9);

    // remove deletes a folder only when it is empty, so this step also fails if the refused write
    // left anything inside it.
    std::filesystem::remove(RemoteConfig::CachePath());
    RemoteConfig::Apply("{}", false);
    TakeLog();
    const int before = applied;
    // A cache that is no document is dropped with a line, and nothing of it applies.
    const std::pair<const char*, const char*> bad[] = {
        {"{broken", "[RemoteConfig] cache: плохой JSON: "},
        {"", "[RemoteConfig] cache: пустой документ; удалён\n"},
        {"[{\"configVersion\": 5}]", "[RemoteConfig] cache: документ не объект JSON; удалён\n"},
    };
    for (const auto& [text, line] : bad) {
        SCOPED_TRACE(text);
        std::ofstream(RemoteConfig::CachePath()) << text;
        RemoteConfig::ApplyCache();
        const std::string log = TakeLog();
        EXPECT_EQ(log.rfind(line, 0), 0u) << log;
        EXPECT_NE(log.find("; удалён\n"), std::string::npos) << log;
        EXPECT_FALSE(std::filesystem::exists(RemoteConfig::CachePath()));
        EXPECT_EQ(RemoteConfig::Current(), RemoteConfigData{});
        EXPECT_EQ(applied, before);
    }
}

// The numbers that broke the athlete: each is brought into its range with a line saying so.
TEST_F(RemoteConfigApply, NumbersOutOfRangeAreClampedAndLogged) {
    ASSERT_TRUE(RemoteConfig::Apply(R"({"gravity": 3e38, "spinMul": 1e30, "bounceMul": 1e30,
        "driftMul": 0.001, "maps": [{"index": 2, "gravityScale": 1e30, "star2": 2000000000,
        "star3": 5000}, {"index": 4, "gravityScale": 0.0001}]})",
                                    true));
    // A key with one bad value gets a line with its exact place, such as maps[2].star2.
    // gravityScale is bad in two entries, so it gets a single line with the count and the first
    // case.
    EXPECT_EQ(TakeLog(),
              "[RemoteConfig] gravity 3e+38 вне 1..40: взято 40\n"
              "[RemoteConfig] spinMul 1e+30 вне 0.25..3: взято 3\n"
              "[RemoteConfig] bounceMul 1e+30 вне 0.25..3: взято 3\n"
              "[RemoteConfig] driftMul 0.001 вне 0.25..3: взято 0.25\n"
              "[RemoteConfig] maps[2].star2 2000000000 вне 1..10000000: взято 10000000\n"
              "[RemoteConfig] maps[].gravityScale вне 0.1..3, значений: 2; первое "
              "maps[2].gravityScale 1e+30: взято 3\n"
              "[RemoteConfig] применён v0 (сервер)\n");
    EXPECT_EQ(RemoteConfig::BaseGravity(), 40.0f);
    EXPECT_EQ(Tuning::SpinMul, 3.0f);
    EXPECT_EQ(Tuning::BounceMul, 3.0f);
    EXPECT_EQ(Tuning::DriftMul, 0.25f);
    EXPECT_EQ(MapInfo::All()[2].GravityScale, 3.0f);
    EXPECT_EQ(MapInfo::All()[2].Star2, 10000000);
    EXPECT_EQ(MapInfo::All()[2].Star3, 5000);
    EXPECT_EQ(MapInfo::All()[4].GravityScale, 0.1f);

    // The edges themselves are in range, and unset values stay unset.
    ASSERT_TRUE(RemoteConfig::Apply(R"({"gravity": 40, "spinMul": 0.25, "bounceMul": 3,
        "maps": [{"index": 1, "gravityScale": 0.1, "star2": 10000000}]})",
                                    true));
    // The log holds nothing but the application, so a value equal to a bound is not reported.
    // driftMul is absent and becomes 1, not the lower bound 0.25.
    EXPECT_EQ(TakeLog(), "[RemoteConfig] применён v0 (сервер)\n");
    EXPECT_EQ(Tuning::DriftMul, 1.0f);
}

// A large document repeating the same bad numbers in every entry: one line per key with the
// count, whether it comes from the server or, left by an older game, from the cache; every
// value comes out clamped.
TEST_F(RemoteConfigCache, ThousandsOfValuesOutOfRangeGiveOneLinePerKey) {
    constexpr int Entries = 6000;
    std::string json = R"({"configVersion": 3, "maps": [)";
    for (int i = 0; i < Entries; ++i) {
        // Every entry's star2 and gravityScale are out of range; star3 only in the first.
        json += "{\"index\": " + std::to_string(i % 11) + R"(, "star2": 2000000000, "star3": )" +
                (i == 0 ? "2000000000" : "4000") + R"(, "gravityScale": )" +
                (i % 2 ? "50" : "0.0001") + "},";
    }
    // The loop ends each entry with a comma; the closing bracket overwrites the last one, since
    // JSON allows no trailing comma.
    json.back() = ']';
    json += "}";
    // The first line lacks its prefix because the cache's message has "cache: " between the prefix
    // and this text, and both checks below reuse the string.
    const std::string lines =
        "maps[].star2 вне 1..10000000, значений: 6000; первое maps[0].star2 2000000000: "
        "взято 10000000\n"
        "[RemoteConfig] maps[0].star3 2000000000 вне 1..10000000: взято 10000000\n"
        "[RemoteConfig] maps[].gravityScale вне 0.1..3, значений: 6000; первое "
        "maps[0].gravityScale 0.0001: взято 0.1\n";

    RemoteConfig::OnFetched(Fetched(json));
    const std::string log = TakeLog();
    // Asserted before the full comparison, so that a log of thousands of lines stops the test here
    // instead of being printed whole.
    ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << "three keys and the application";
    EXPECT_EQ(log, "[RemoteConfig] " + lines + "[RemoteConfig] применён v3 (сервер)\n");
    const std::vector<MapOverride>& maps = RemoteConfig::Current().maps;
    ASSERT_EQ(maps.size(), size_t{Entries});
    for (int i = 0; i < Entries; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(maps[i].star2, RemoteConfig::MaxStarScore);
        EXPECT_EQ(maps[i].star3, i == 0 ? RemoteConfig::MaxStarScore : 4000);
        EXPECT_EQ(maps[i].gravityScale, i % 2 ? RemoteConfig::GravityScaleRange.Max
                                              : RemoteConfig::GravityScaleRange.Min);
    }
    EXPECT_EQ(MapInfo::All()[0].Star2, RemoteConfig::MaxStarScore);
    EXPECT_EQ(MapInfo::All()[0].Star3, 4000) << "a later entry for the track wins";
    // The last entry for this record is number 5994 (5994 = 11 × 544 + 10); being even it carries
    // 0.0001, which clamps to 0.1.
    EXPECT_EQ(MapInfo::All()[10].GravityScale, RemoteConfig::GravityScaleRange.Min);
    EXPECT_FALSE(std::filesystem::exists(RemoteConfig::CachePath()));

    // The same document in the cache: one line, and it is gone.
    std::ofstream(RemoteConfig::CachePath()) << json;
    RemoteConfig::Apply("{}", false);
    TakeLog();
    RemoteConfig::ApplyCache();
    // For a cached document the first complaint is enough to refuse it, so the lines about star3
    // and gravityScale do not appear.
    EXPECT_EQ(TakeLog(),
              "[RemoteConfig] cache: " + lines.substr(0, lines.find('\n')) + "; удалён\n");
    EXPECT_FALSE(std::filesystem::exists(RemoteConfig::CachePath()));
}

}  // namespace
}  // namespace tw
