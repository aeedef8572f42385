/*
 * Checks how ParseOptions turns a list of arguments into either filled options or an error text,
 * without starting the game. The accepting tests compare the parsed fields with the expected
 * values, while the refusing ones send tables of bad arguments through the parser and look only at
 * the message. No state is shared between calls, so rows can be added or reordered freely. Usage
 * is checked separately, as plain text that has to name the options.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Options.h"

namespace tw {
namespace {

using Args = std::vector<std::string>;

TEST(OptionsTest, DefaultsAndEveryOption) {
    ParseResult none = ParseOptions({});
    EXPECT_TRUE(none.error.empty());
    EXPECT_FALSE(none.options.help);
    EXPECT_FALSE(none.options.headless);
    EXPECT_EQ(none.options.frames, 0);
    EXPECT_FALSE(none.options.fixedDt);
    EXPECT_TRUE(none.options.dataDir.empty());

    ParseResult all = ParseOptions(
        {"--headless", "--frames", "5", "--fixed-dt", "0.016", "--data-dir", "/tmp/x"});
    ASSERT_TRUE(all.error.empty()) << all.error;
    EXPECT_TRUE(all.options.headless);
    EXPECT_EQ(all.options.frames, 5);
    // Ends the test when the optional is empty, because the next check dereferences it.
    ASSERT_TRUE(all.options.fixedDt);
    EXPECT_DOUBLE_EQ(*all.options.fixedDt, 0.016);
    EXPECT_EQ(all.options.dataDir, "/tmp/x");

    EXPECT_TRUE(ParseOptions({"--help"}).options.help);
    EXPECT_TRUE(ParseOptions({"-h"}).options.help);
    // A step of 1 is accepted while 2 is refused among the wrong command lines below, so the upper
    // limit lies between them.
    EXPECT_DOUBLE_EQ(*ParseOptions({"--fixed-dt", "1"}).options.fixedDt, 1.0);
    // A repeated option is no error and the last value wins: 1 is replaced by 7.
    EXPECT_EQ(ParseOptions({"--frames", "1", "--frames", "7"}).options.frames, 7);
    // The track is given because --replay-gif and --share-run are refused without --map.
    EXPECT_EQ(ParseOptions({"--map", "0", "--replay-gif", "a.gif"}).options.replayGif, "a.gif");
    EXPECT_EQ(ParseOptions({"--map", "0", "--share-run", "a.twrun"}).options.shareRun, "a.twrun");
    EXPECT_TRUE(none.options.shareRun.empty());
}

TEST(OptionsTest, QualityTakesItsThreeNamesAndDefaultsToThePlayersSetting) {
    // An absent option leaves the optional empty, which keeps "not given" distinct from an
    // explicit auto.
    EXPECT_FALSE(ParseOptions({}).options.quality);
    const std::pair<const char*, QualityOption> names[] = {
        {"auto", QualityOption::Auto}, {"high", QualityOption::High}, {"low", QualityOption::Low}};
    for (const auto& [name, want] : names) {
        ParseResult r = ParseOptions({"--quality", name});
        ASSERT_TRUE(r.error.empty()) << r.error;
        EXPECT_EQ(r.options.quality, want) << name;
    }
    EXPECT_EQ(ParseOptions({"--quality", "low", "--quality", "high"}).options.quality,
              QualityOption::High);
}

TEST(OptionsTest, WrongCommandLinesGiveOneLineNamingTheProblem) {
    struct Case {
        Args args;
        const char* mentions;
    };
    // Where a row expects quotes, as in '0', a stray digit elsewhere in the message can't satisfy
    // it. A missing or empty value leaves nothing to quote, so those rows look for the option's
    // name.
    const std::vector<Case> cases = {
        {{"--bogus"}, "--bogus"},
        {{"--headless", "extra"}, "extra"},
        {{"-x"}, "-x"},
        {{"--frames"}, "--frames"},
        {{"--frames", "x"}, "'x'"},
        {{"--frames", "-1"}, "'-1'"},
        {{"--frames", "0"}, "'0'"},
        {{"--frames", "2.5"}, "'2.5'"},
        {{"--frames", "5x"}, "'5x'"},
        {{"--frames", ""}, "--frames"},
        {{"--frames", "99999999999999999999999"}, "--frames"},
        {{"--fixed-dt"}, "--fixed-dt"},
        {{"--fixed-dt", "0"}, "'0'"},
        {{"--fixed-dt", "-0.016"}, "'-0.016'"},
        {{"--fixed-dt", "2"}, "'2'"},
        {{"--fixed-dt", "nan"}, "'nan'"},
        {{"--fixed-dt", "inf"}, "'inf'"},
        {{"--fixed-dt", "0.016s"}, "'0.016s'"},
        {{"--fixed-dt", "1e-60"}, "'1e-60'"},  // no time at all once a float
        {{"--quality"}, "--quality"},
        {{"--quality", "medium"}, "'medium'"},
        {{"--quality", "HIGH"}, "'HIGH'"},
        {{"--quality", ""}, "--quality"},
        {{"--data-dir"}, "--data-dir"},
        {{"--data-dir", ""}, "--data-dir"},
        // A good option does not excuse a bad one, --help included.
        {{"--help", "--bogus"}, "--bogus"},
        {{"--headless", "--frames", "5", "--fixed-dt"}, "--fixed-dt"},
        {{"--map", "0", "--replay-gif"}, "--replay-gif"},
        {{"--map", "0", "--replay-gif", ""}, "--replay-gif"},
        {{"--replay-gif", "a.gif"}, "--map"},  // the replay of which track?
        {{"--map", "0", "--share-run"}, "--share-run"},
        {{"--map", "0", "--share-run", ""}, "--share-run"},
        {{"--share-run", "a.twrun"}, "--map"},  // which run?
    };
    for (const Case& c : cases) {
        std::string shown;
        // Brackets keep an empty argument visible in the trace: --frames with an empty value shows
        // as [--frames][].
        for (auto& a : c.args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        ParseResult r = ParseOptions(c.args);
        ASSERT_FALSE(r.error.empty());
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(r.error.rfind("tumblewick: ", 0), 0u) << r.error;
    }
}

TEST(OptionsTest, ControlCharactersInArgumentsNeverReachTheTerminal) {
    for (const Args& args : {Args{"--bo\ngus"}, Args{"--frames", "1\n2"}, Args{"\x1b[2Jwipe"},
                             Args{"--fixed-dt", "0.1\r"}}) {
        ParseResult r = ParseOptions(args);
        ASSERT_FALSE(r.error.empty());
        // Without the cast, bytes of UTF-8 text would be negative where char is signed and count
        // as control characters: 0xD0 would be -48 instead of 208.
        for (char ch : r.error)
            EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) << r.error;
    }
}

TEST(OptionsTest, UsageListsEveryOption) {
    const std::string u = Usage();
    for (const char* opt : {"--help", "--headless", "--frames", "--fixed-dt", "--data-dir",
                            "--replay-gif", "--quality", "--share-run", "--ghost"})
        EXPECT_NE(u.find(opt), std::string::npos) << opt;
}

}  // namespace
}  // namespace tw
