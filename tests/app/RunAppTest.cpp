// The executable's run loop in this process, so that a test can hand it SDL events: those
// pushed before it starts arrive in its first frame, as a person's key press would.
#include <SDL.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/App.h"
#include "app/Options.h"
#include "tests/support/TempDataDir.h"

namespace tw {
namespace {

class RunLoop : public DataDirTest {};

TEST_F(RunLoop, BackOnTheMenuEndsTheDesktopRun) {
    const struct Case {
        const char* name;
        bool back;
        long frames;
    } cases[] = {
        {"Escape on the menu quits after its frame", true, 1},
        {"left alone the run takes all its frames", false, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The run starts and quits SDL itself; events pushed before it wait in the queue.
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        if (c.back) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.state = SDL_PRESSED;
            e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
            e.key.keysym.sym = SDLK_ESCAPE;
            ASSERT_EQ(SDL_PushEvent(&e), 1);
        }
        ParseResult parsed =
            ParseOptions({"--headless", "--fixed-dt", "0.02", "--frames", "120", "--stats",
                          "--data-dir", data.Dir(), "--server-url", "https://127.0.0.1:9"});
        ASSERT_EQ(parsed.error, "");
        testing::internal::CaptureStdout();
        const int code = RunApp(parsed.options);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, 0);
        nlohmann::json stats = nlohmann::json::parse(out, nullptr, false);
        ASSERT_TRUE(stats.is_object()) << out;
        EXPECT_EQ(stats["frames"], c.frames);
    }
}

}  // namespace
}  // namespace tw
