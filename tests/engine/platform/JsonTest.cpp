/*
 * Checks Json::ParseObject on objects nested past the depth limit, on text that holds no object,
 * and on very large or deep documents. A parse gives an outcome, a value and an error text; unless
 * the outcome is Object, the value stays null, and the error is filled for invalid text.
 */
#include "engine/platform/Json.h"

#include <gtest/gtest.h>

#include <string>

namespace tw {
namespace {

TEST(Json, DropsWhatIsNestedBeyondTheLimitAndKeepsTheRest) {
    // maxDepth counts the levels whose contents are kept, the outer object being the first. A
    // container one level further stays but is emptied: at 2, the {"c": 2} inside the array
    // becomes {}.
    struct Case {
        const char* text;
        int maxDepth;
        const char* kept;
    } cases[] = {
        {R"({"a": 1, "b": [1, {"c": 2}], "d": {"e": {"f": 3}}})", 1, R"({"a":1,"b":[],"d":{}})"},
        {R"({"a": 1, "b": [1, {"c": 2}], "d": {"e": {"f": 3}}})", 2,
         R"({"a":1,"b":[1,{}],"d":{"e":{}}})"},
        {R"({"a": 1, "b": [1, {"c": 2}], "d": {"e": {"f": 3}}})", 3,
         R"({"a":1,"b":[1,{"c":2}],"d":{"e":{"f":3}}})"},
        // Siblings after a dropped subtree land in the right place.
        {R"({"m": [{"x": [[1]], "y": 2}, {"z": 3}], "n": "s"})", 3,
         R"({"m":[{"x":[],"y":2},{"z":3}],"n":"s"})"},
        {R"({"k": 1, "k": 2})", 3, R"({"k":2})"},  // the last of a repeated key
        {R"({"big": 18446744073709551615, "neg": -5, "f": 1.5, "t": true, "n": null})", 1,
         R"({"big":18446744073709551615,"f":1.5,"n":null,"neg":-5,"t":true})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at depth " + std::to_string(c.maxDepth));
        Json::Parsed p = Json::ParseObject(c.text, c.maxDepth);
        ASSERT_EQ(p.Result, Json::Outcome::Object) << p.Error;
        // The dump has no spaces and sorts the keys, so kept is written that way too.
        EXPECT_EQ(p.Value.dump(), c.kept);
    }
}

TEST(Json, OutcomesForTextThatIsNoObject) {
    // Valid JSON of another kind counts the same as blank text: nothing there, and no error.
    for (const char* nothing : {"", " \r\n\t", "null", "[]", "[{}]", "3", "\"x\"", "false"}) {
        SCOPED_TRACE(nothing);
        Json::Parsed p = Json::ParseObject(nothing);
        EXPECT_EQ(p.Result, Json::Outcome::Nothing);
        EXPECT_TRUE(p.Value.is_null());
        EXPECT_EQ(p.Error, "");
    }
    for (const char* bad : {"{", "{\"a\": }", "{} {}", "{\"a\": 1,}", "\xff", "{\"a\": 01}",
                            "{\"a\": [1, 2}", "[[[[[[[[", "{\"a\": \"\\u12\"}"}) {
        SCOPED_TRACE(bad);
        Json::Parsed p = Json::ParseObject(bad);
        EXPECT_EQ(p.Result, Json::Outcome::Invalid);
        EXPECT_TRUE(p.Value.is_null());
        EXPECT_NE(p.Error, "");
    }
}

TEST(Json, HugeFlatAndDeepDocumentsParse) {
    // A megabyte of empty objects at the limit, and nesting far past it: both kept flat.
    std::string flat = R"({"m": [)";
    // The first entry goes without a comma, which would make the array invalid.
    for (int i = 0; i < 300000; ++i) flat += i ? ",{}" : "{}";
    flat += "]}";
    Json::Parsed p = Json::ParseObject(flat, 2);
    ASSERT_EQ(p.Result, Json::Outcome::Object) << p.Error;
    EXPECT_EQ(p.Value["m"].size(), 300000u);

    const int depth = 100000;
    std::string deep = R"({"d": )" + std::string(depth, '[') + std::string(depth, ']') + "}";
    p = Json::ParseObject(deep, 3);
    ASSERT_EQ(p.Result, Json::Outcome::Object) << p.Error;
    // The object is level one and two arrays fill levels two and three, so the third array is kept
    // empty and the other 99997 are dropped.
    EXPECT_EQ(p.Value.dump(), R"({"d":[[[]]]})");
}

}  // namespace
}  // namespace tw
