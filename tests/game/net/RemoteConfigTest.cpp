/*
 * Pins down the helpers of RemoteConfig that need no network: comparing versions, reading colours,
 * building the download link and composing server addresses. The first three run through tables of
 * inputs and expected results. The address test changes the static server address that links and
 * request URLs are built from, so it saves the address first and restores it at the end.
 */
#include "game/net/RemoteConfig.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Paths.h"

namespace tw {
namespace {

TEST(RemoteConfig, CompareVersions) {
    struct Case {
        const char* a;
        const char* b;
        // 1 when a is the newer version, -1 when it is the older one, 0 when they are equal.
        int expected;
    } cases[] = {
        {"0.10", "0.9", 1},    {"1.0", "1", 0},
        {"1.0.1", "1.0", 1},   {"1.a", "1.0", 0},  // a part that is not a number counts as 0
        {"1.2.3", "1.2.3", 0}, {"2", "10", -1},
        {"1..2", "1.0.2", 0},  // empty parts are parts
        {"", "0", 0},          {"", "0.0.1", -1},
        {"1.0.0.0.0", "1", 0}, {"-1", "0", -1},
        {" 2 .+3", "2.3", 0},  {"1.99999999999", "1.0", 0},  // outside int: not a number
        {"1.2b", "1.2", -1},   {"1.2", "1.2.0.1", -1},
    };
    // Parts are compared as numbers from the left and absent ones count as 0. So "0.10" beats
    // "0.9" because 10 > 9, and "1.2b" is below "1.2" because "2b" counts as 0. Blanks around a
    // part and a leading plus are accepted.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(RemoteConfig::CompareVersions(c.a, c.b), c.expected);
        // Swapping the arguments must flip the sign.
        EXPECT_EQ(RemoteConfig::CompareVersions(c.b, c.a), -c.expected);
    }
}

TEST(RemoteConfig, TryColor) {
    // A digit of the short form is doubled, so 8 becomes 0x88, which is 136 / 255 or about 0.533.
    // The short and long spellings therefore give the same value.
    const float h = 0x88 / 255.0f;
    struct Case {
        const char* text;
        bool ok;
        Color color;
    } cases[] = {
        {"#fff", true, {1, 1, 1, 1}},
        {"#0F08", true, {0, 1, 0, h}},
        {"#FF8800", true, {1, h, 0, 1}},
        {"#ff880088", true, {1, h, 0, h}},
        {"#000000", true, {0, 0, 0, 1}},
        {"", false, {}},
        {"#", false, {}},
        {"ff8800", false, {}},
        {"#ff88", true, {1, 1, h, h}},
        {"#ff880", false, {}},
        {"#ff88008", false, {}},
        {"#ff8800880", false, {}},
        {"#gg8800", false, {}},
        {"#ff8800 ", false, {}},
        {" #ff8800", false, {}},
        {"##f8800", false, {}},
        {"red", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The output is written on refusal too: rows with ok false expect a default Color, not the
        // 0.3 set here. Only 3, 4, 6 or 8 hex digits after the # are accepted.
        Color out(0.3f, 0.3f, 0.3f, 0.3f);
        EXPECT_EQ(RemoteConfig::TryColor(c.text, out), c.ok);
        EXPECT_FLOAT_EQ(out.r, c.color.r);
        EXPECT_FLOAT_EQ(out.g, c.color.g);
        EXPECT_FLOAT_EQ(out.b, c.color.b);
        EXPECT_FLOAT_EQ(out.a, c.color.a);
    }
}

TEST(RemoteConfig, UpdateLink) {
    const std::string server = RemoteConfig::ServerUrl();
    struct Case {
        const char* apkUrl;
        // Empty when there is no link to offer, either because none was given or because it was
        // refused.
        std::string link;
    } cases[] = {
        {"", ""},
        {"https://cdn.example.org/tw-1.2.apk", "https://cdn.example.org/tw-1.2.apk"},
        {"https://mirror.example.org/tw.apk?x=1#a", "https://mirror.example.org/tw.apk?x=1#a"},
        {"HTTPS://CDN.example.org/tw.apk", "HTTPS://CDN.example.org/tw.apk"},
        {"/downloads/tw.apk", server + "/downloads/tw.apk"},
        {"downloads/tw.apk", server + "/downloads/tw.apk"},
        {"@evil.example/tw.apk", server + "/@evil.example/tw.apk"},  // never userinfo
        {"//evil.example/tw.apk", server + "//evil.example/tw.apk"},
        {"?v=2", server + "/?v=2"},
        // Refused: plain http (anyone on the way could swap the download), other schemes,
        // broken web addresses, spaces and control characters.
        {"http://mirror.example.org/tw.apk", ""},
        {"HTTP://mirror.example.org/tw.apk", ""},
        {"intent://scan/#Intent;scheme=zxing;package=x;end", ""},
        {"file:///sdcard/Download/tw.apk", ""},
        {"javascript:alert(1)", ""},
        {"JavaScript:alert(1)", ""},
        {"market://details?id=x", ""},
        {"content://downloads/1", ""},
        {"data:text/html,<b>x</b>", ""},
        {"tel:+100", ""},
        {"httpx://x.example/", ""},
        {"https:/x.example/tw.apk", ""},
        {"http:x.example", ""},
        {"https://", ""},
        {"https:///tw.apk", ""},
        {" https://x.example/", ""},
        {"https://x.example/a b.apk", ""},
        {"/a\nb", ""},
        {"/a\tb", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apkUrl);
        EXPECT_EQ(RemoteConfig::UpdateLink(c.apkUrl), c.link);
    }
}

TEST(RemoteConfig, ServerAddresses) {
    const std::string built = RemoteConfig::ServerUrl();
    EXPECT_EQ(built.rfind("https://", 0), 0u);
    // The paths appended to the address bring their own leading slash.
    EXPECT_NE(built.back(), '/');
    EXPECT_EQ(RemoteConfig::ConfigUrl(), built + "/api/config.json");
    EXPECT_EQ(RemoteConfig::RequestUrl(638412345678901234),
              built + "/api/config.json?t=638412345678901234");
    EXPECT_EQ(RemoteConfig::CachePath(), Paths::DataDir() + "remote_config.json");

    // Both trailing slashes are dropped, otherwise the joined URL would contain three in a row.
    EXPECT_TRUE(RemoteConfig::SetServerUrl("https://127.0.0.1:8443//"));
    EXPECT_EQ(RemoteConfig::ConfigUrl(), "https://127.0.0.1:8443/api/config.json");
    EXPECT_EQ(RemoteConfig::UpdateLink("/tw.apk"), "https://127.0.0.1:8443/tw.apk");
    for (const char* refused : {"http://127.0.0.1:8080", "ftp://x.example", "https://",
                                "https:///x", "", "x.example", "https://x.example/a b"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(RemoteConfig::SetServerUrl(refused));
        // A refused address must not clear or half-replace the one in force.
        EXPECT_EQ(RemoteConfig::ServerUrl(), "https://127.0.0.1:8443") << "unchanged";
    }
    EXPECT_TRUE(RemoteConfig::SetServerUrl(built));
}

}  // namespace
}  // namespace tw
