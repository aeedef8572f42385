// The real executable's first start takes the language the system prefers (LANG, as SDL reads
// it), and every later start keeps the one saved, whatever the system says then.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/GameProcess.h"

namespace {

using tw::test::RunGame;

// Track 0 played by its script; the report's trick names, as shown.
nlohmann::json Play(const std::string& data, const std::string& languages) {
    const std::string report =
        ::testing::TempDir() + "tw_lang_" + std::to_string(getpid()) + "_report.json";
    const auto r = RunGame(
        {"--headless", "--map", "0", "--script", std::string(TW_SOURCE_DIR) + "/scripts/track0.txt",
         "--fixed-dt", "0.016666668", "--frames", "900", "--report", report, "--data-dir", data},
        120, languages);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    auto j = nlohmann::json::parse(tw::test::ReadWholeFile(report), nullptr, false);
    std::remove(report.c_str());
    return j;
}

TEST(FirstLanguage, TheFirstStartChoosesAndLaterStartsKeepIt) {
    struct Case {
        const char *first, *later, *trick;
    };
    const Case cases[] = {
        {"en_US.UTF-8", "ru_RU.UTF-8", "Front Flip"},
        {"en_GB", "C.UTF-8", "Front Flip"},
        {"ru_RU.UTF-8", "en_US.UTF-8", "Сальто вперёд"},
        {"de_DE.UTF-8", "en_US.UTF-8", "Сальто вперёд"},
        {"C.UTF-8", "en_US.UTF-8", "Сальто вперёд"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.later);
        const std::string data =
            ::testing::TempDir() + "tw_lang_" + std::to_string(getpid()) + "_data/";
        std::filesystem::remove_all(data);
        for (const char* languages : {c.first, c.later}) {
            const nlohmann::json j = Play(data, languages);
            ASSERT_TRUE(j.is_object());
            ASSERT_FALSE(j["tricks"].empty()) << j.dump();
            EXPECT_EQ(j["tricks"][0], c.trick) << languages << ": " << j.dump();
        }
        std::filesystem::remove_all(data);
    }
}

}  // namespace
