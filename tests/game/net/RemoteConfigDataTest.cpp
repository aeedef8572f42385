/*
 * Turns JSON text into a RemoteConfigData value and checks which keys are taken, which fall back
 * to defaults, and when the text counts as no document or as broken JSON. Most tests go through
 * Map, which parses the text, expects an outcome and hands back the result. Results are often
 * compared as whole structs against a default or hand-filled value, so a field that changes
 * unexpectedly also fails the test.
 */
#include "game/net/RemoteConfigData.h"

#include <gtest/gtest.h>

#include <string>

namespace tw {
namespace {

using Outcome = RemoteConfigData::Outcome;

// The outcome is checked with EXPECT because ASSERT does not compile in a function that returns a
// value. After a wrong outcome the caller still goes on with whatever d holds.
RemoteConfigData Map(const std::string& text, Outcome expected = Outcome::Mapped) {
    RemoteConfigData d;
    std::string error;
    EXPECT_EQ(RemoteConfigData::FromJson(text, d, error), expected) << text << "\n" << error;
    return d;
}

TEST(RemoteConfigData, MapsEveryField) {
    // The raw string keeps both backslashes, so JSON decoding turns them into one: the stored text
    // is a backslash followed by the letter n, written with two backslashes in the ordinary
    // literals below.
    RemoteConfigData d = Map(R"({
        "configVersion": 7, "latestVersion": "1.4.2", "apkUrl": "/dl/tw.apk",
        "updateMessage": "Обновите игру", "news": "Новости\\nдня",
        "gravity": 11.5, "spinMul": 1.25, "bounceMul": 0.5, "driftMul": 2,
        "maps": [
            {"index": 3, "name": "Крыши", "desc": "d", "hint": "h\\nh", "sky": "#102030",
             "horizon": "#405060", "accent": "#abc", "ground": "#ff000080",
             "star2": 1500, "star3": 4000, "gravityScale": 0.6},
            {"index": 3, "star2": 99}
        ]})");
    EXPECT_EQ(d.configVersion, 7);
    EXPECT_EQ(d.latestVersion, "1.4.2");
    EXPECT_EQ(d.apkUrl, "/dl/tw.apk");
    EXPECT_EQ(d.updateMessage, "Обновите игру");
    EXPECT_EQ(d.news, "Новости\\nдня") << "the escape stays two characters until shown";
    EXPECT_FLOAT_EQ(d.gravity, 11.5f);
    EXPECT_FLOAT_EQ(d.spinMul, 1.25f);
    EXPECT_FLOAT_EQ(d.bounceMul, 0.5f);
    EXPECT_FLOAT_EQ(d.driftMul, 2.0f);
    ASSERT_EQ(d.maps.size(), 2u);
    // Filled by position, so this depends on the order in which MapOverride declares its members.
    MapOverride m{3,      "Крыши",     "d",  "h\\nh", "#102030", "#405060",
                  "#abc", "#ff000080", 1500, 4000,    0.6f};
    EXPECT_EQ(d.maps[0], m);
    MapOverride later;
    later.index = 3;
    later.star2 = 99;
    EXPECT_EQ(d.maps[1], later) << "entries stay in order, repeats included";
}

TEST(RemoteConfigData, TopLevelThatIsNotAnObjectMapsToNothing) {
    // The quoted document is a JSON string whose content looks like a configuration; it must not
    // be parsed a second time.
    for (const char* text : {"", "  \n\t", "null", "[]", R"([{"configVersion": 3}])", "42", "-1.5",
                             R"("{\"configVersion\": 3}")", "true"}) {
        SCOPED_TRACE(text);
        RemoteConfigData d;
        // Old content shows that the output is reset. Leaving d untouched would fail the
        // comparison with a default value.
        d.news = "stale";
        std::string error;
        EXPECT_EQ(RemoteConfigData::FromJson(text, d, error), Outcome::Nothing);
        EXPECT_EQ(error, "");
        EXPECT_EQ(d, RemoteConfigData{});
    }
    EXPECT_EQ(Map("{}"), RemoteConfigData{}) << "an empty object is a document of defaults";
}

TEST(RemoteConfigData, TextThatIsNotJsonIsAnErrorWithMessage) {
    // The last text is given its length of 15 bytes, since a plain C string would end at the zero
    // byte and test an unclosed string instead. The number 1e400 is too large even for a double,
    // which makes the whole text an error.
    const std::string texts[] = {"{",
                                 R"({"news": })",
                                 "{'news': 'x'}",
                                 R"({"news": "x",})",
                                 "nul",
                                 "{} {}",
                                 "<html>502 Bad Gateway</html>",
                                 "{\"news\": \"\xff\xfe\"}",
                                 R"({"gravity": 1e400})",
                                 std::string("{\"news\": \"a\0b\"}", 15)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        RemoteConfigData d;
        // A failed parse must clear the output as well, so no half-read or earlier document is
        // left behind.
        d.configVersion = 5;
        std::string error;
        EXPECT_EQ(RemoteConfigData::FromJson(text, d, error), Outcome::BadJson);
        EXPECT_NE(error, "");
        EXPECT_EQ(d, RemoteConfigData{});
    }
}

TEST(RemoteConfigData, KeysOfTheWrongTypeCountAsMissing) {
    RemoteConfigData d = Map(R"({
        "configVersion": "3", "latestVersion": 1.2, "apkUrl": null, "updateMessage": [],
        "news": {"text": "x"}, "gravity": "9.8", "spinMul": true, "bounceMul": null,
        "driftMul": [1.5], "maps": {"index": 1}, "Gravity": 20, "unknown": 1})");
    EXPECT_EQ(d, RemoteConfigData{}) << "keys match exactly; unknown ones are ignored";

    // Numbers: ints take integral values in range; floats take any finite float.
    struct Case {
        const char* text;
        int configVersion;
        float gravity;
    } cases[] = {
        {R"({"configVersion": 3.0, "gravity": 20})", 3, 20.0f},
        {R"({"configVersion": 2.5, "gravity": -4.5})", 0, -4.5f},
        {R"({"configVersion": -12, "gravity": 1e-3})", -12, 0.001f},
        {R"({"configVersion": 3000000000, "gravity": 1e39})", 0, 0.0f},
        {R"({"configVersion": 18446744073709551615, "gravity": 13})", 0, 13.0f},
        {R"({"configVersion": 2147483647, "gravity": 0})", 2147483647, 0.0f},
    };
    // A refused number leaves the default 0. The value 3.0 is integral and becomes 3, while 2.5 is
    // not. 3000000000 lies above the int limit of 2147483647. 1e39 is a valid double but exceeds
    // the float limit of about 3.4e38, so only that field is dropped and the document still maps.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RemoteConfigData m = Map(c.text);
        EXPECT_EQ(m.configVersion, c.configVersion);
        EXPECT_FLOAT_EQ(m.gravity, c.gravity);
    }
}

TEST(RemoteConfigData, MapEntries) {
    // Not an object, or no track index of the catalogue (missing, mistyped, outside 0..10):
    // left out, as applying would skip them whole. Other mistyped fields keep their defaults.
    RemoteConfigData d = Map(R"({"maps": [
        {"name": "Без номера", "star2": 10},
        1, "x", null, [], [{"index": 4}],
        {"index": "2", "name": "text index"}, {"index": -1}, {"index": 11}, {"index": 2.5},
        {"index": 2, "name": 5, "sky": 0, "star2": "100", "star3": 2.5, "gravityScale": "1"},
        {"index": 8, "Name": "wrong case", "extra": {"index": 1}},
        {"index": 0.0, "name": "zero"}
    ]})");
    // Of thirteen entries three remain: index 2, index 8 and 0.0.
    ASSERT_EQ(d.maps.size(), 3u);
    MapOverride two;
    two.index = 2;
    EXPECT_EQ(d.maps[0], two) << "every other field had the wrong type";
    MapOverride eight;
    eight.index = 8;
    // The key "Name" does not match "name", and the index 1 inside "extra" must not replace the
    // entry's own 8.
    EXPECT_EQ(d.maps[1], eight);
    EXPECT_EQ(d.maps[2].index, 0);
    EXPECT_EQ(d.maps[2].name, "zero");
}

TEST(RemoteConfigData, NestedJunkIsIgnoredAtAnyDepth) {
    // Junk beside the fields, inside an entry, and nested far deeper than any parser stack
    // should be allowed to grow with.
    const int depth = 200000;
    // 200000 opening brackets and as many closing ones are valid JSON, so this must map and not
    // fail. A parser that calls itself once per level would risk running out of stack.
    std::string deep = std::string(depth, '[') + std::string(depth, ']');
    std::string deepObjects;
    // Each of the 1000 levels repeats the real key names, so a reader that matched keys without
    // regard to their depth would pick up extra map entries.
    for (int i = 0; i < 1000; ++i) deepObjects += R"({"maps": [{"index": 1, "x": )";
    deepObjects += "0";
    for (int i = 0; i < 1000; ++i) deepObjects += "}]}";
    // The wanted keys come after the junk, which shows that reading resumes at the right level.
    // The nested index 5 must not overwrite the entry's own 2.
    RemoteConfigData d = Map(R"({"junk": )" + deep + R"(, "news": "n", "more": )" + deepObjects +
                             R"(, "maps": [{"index": 2, "junk": {"a": [[{"index": 5}]]},
                                 "name": "A", "deeper": )" +
                             deep + "}]}");
    EXPECT_EQ(d.news, "n");
    ASSERT_EQ(d.maps.size(), 1u);
    EXPECT_EQ(d.maps[0].index, 2);
    EXPECT_EQ(d.maps[0].name, "A");

    // Unbalanced deep nesting is still just bad JSON.
    std::string error;
    EXPECT_EQ(RemoteConfigData::FromJson(R"({"junk": )" + std::string(depth, '['), d, error),
              Outcome::BadJson);
}

}  // namespace
}  // namespace tw
