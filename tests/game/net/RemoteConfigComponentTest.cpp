// The remote configuration as the game runs it: on the root object, fetching on the first frame
// and again when the application returns after a while; and the real executable against a local
// HTTPS server, then offline from its cache.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "engine/Loop.h"
#include "engine/platform/AppFocus.h"
#include "engine/platform/Time.h"
#include "game/net/RemoteConfig.h"
#include "tests/support/GameProcess.h"
#include "tests/support/GameSession.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/TempDataDir.h"

namespace tw {
namespace {

class RemoteConfigComponent : public DataDirTest {
protected:
    void SetUp() override {
        RemoteConfig::LogStream = nullptr;
        built = RemoteConfig::ServerUrl();
        RemoteConfig::SetServerUrl("https://127.0.0.1:9");  // refused at once
    }
    void TearDown() override {
        RemoteConfig::SetServerUrl(built);
        RemoteConfig::LogStream = &std::cerr;
    }
    void FinishFetch(RemoteConfig* rc) {
        for (int i = 0; i < 2000 && rc->Fetching(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            loop.Frame(0.0f);
        }
        ASSERT_FALSE(rc->Fetching());
    }
    std::string built;
    Loop loop;
};

TEST_F(RemoteConfigComponent, FetchesOnFirstFrameAndAfterAMinuteAway) {
    RemoteConfig* rc = loop.GetScene().Create("Tumblewick")->Add<RemoteConfig>();
    EXPECT_FALSE(rc->Fetching()) << "nothing before the first frame";
    EXPECT_EQ(rc->LastFetch(), -999);
    loop.Frame(1 / 60.0f);
    // A refused connection may already be over within that frame.
    double first = rc->LastFetch();
    EXPECT_GE(first, 0) << "the first frame fetches";
    FinishFetch(rc);

    loop.Frame(70.0f);
    AppFocus::Changed(true);
    EXPECT_TRUE(rc->Fetching()) << "back after more than 60 s";
    double second = rc->LastFetch();
    EXPECT_GT(second, first + 60);
    FinishFetch(rc);

    loop.Frame(30.0f);
    AppFocus::Changed(true);
    EXPECT_FALSE(rc->Fetching()) << "30 s later: no second fetch";
    EXPECT_EQ(rc->LastFetch(), second);

    // A return while a fetch runs does not start another one: a server that never answers
    // keeps it running.
    test::HttpsServer mute(test::HttpsServer::Mute());
    RemoteConfig::SetServerUrl(mute.Url(""));
    RemoteConfig::CaFile = mute.CaFile();
    loop.Frame(70.0f);
    AppFocus::Changed(true);
    ASSERT_TRUE(rc->Fetching());
    double third = rc->LastFetch();
    loop.Frame(70.0f);
    AppFocus::Changed(true);
    EXPECT_TRUE(rc->Fetching());
    EXPECT_EQ(rc->LastFetch(), third);
    RemoteConfig::CaFile.clear();
    loop.GetScene().Destroy(rc->GetObject());  // cancels the request
    loop.Frame(0.0f);
}

test::GameOutcome RunGame(const std::string& args) {
    std::vector<std::string> argv = {"--headless"};
    std::istringstream words(args);
    for (std::string w; words >> w;) argv.push_back(w);
    return test::RunGame(argv);
}

TEST(RemoteConfigGame, ServerRunThenOfflineRunFromCache) {
    const std::string doc = test::ReadWholeFile(TW_SOURCE_DIR "/server/api/config.json");
    test::HttpsServer server;
    server.Put("api/config.json", doc);
    TempDataDir data;

    // Paced frames: the fetch runs on real time beside the loop.
    test::GameOutcome online = RunGame("--frames 90 --data-dir " + data.Dir() + " --server-url " +
                                       server.Url("") + " --ca-file " + server.CaFile());
    ASSERT_EQ(online.ExitCode, 0) << online.Err;
    EXPECT_NE(online.Err.find("[RemoteConfig] применён v1 (сервер)\n"), std::string::npos)
        << online.Err;
    EXPECT_EQ(test::ReadWholeFile(data.File("remote_config.json")), doc) << "cached byte for byte";

    test::GameOutcome offline =
        RunGame("--frames 30 --data-dir " + data.Dir() + " --server-url https://127.0.0.1:9");
    ASSERT_EQ(offline.ExitCode, 0) << offline.Err;
    EXPECT_EQ(offline.Err.find("[RemoteConfig] применён v1 (кеш)\n"), 0u) << offline.Err;
    EXPECT_NE(offline.Err.find("[RemoteConfig] нет связи с сервером: "), std::string::npos)
        << offline.Err;
    EXPECT_EQ(test::ReadWholeFile(data.File("remote_config.json")), doc)
        << "a failed fetch keeps the cache";

    // A server that is not trusted is refused; the cache stays in force.
    test::GameOutcome untrusted =
        RunGame("--frames 60 --data-dir " + data.Dir() + " --server-url " + server.Url(""));
    EXPECT_NE(untrusted.Err.find("[RemoteConfig] применён v1 (кеш)"), std::string::npos);
    EXPECT_NE(untrusted.Err.find("нет связи с сервером"), std::string::npos) << untrusted.Err;
}

// Tests that name no server, in this process and as a process of their own, are refused by
// this machine rather than sent to the build's server.
TEST(RemoteConfigInTests, AGameThatNamesNoServerAsksOnlyThisMachine) {
    const std::string refused = "[RemoteConfig] нет связи с сервером: ";
    const std::string built = RemoteConfig::ServerUrl();
    std::ostringstream log;
    RemoteConfig::LogStream = &log;
    {
        GameSession session(320, 180);
        for (int i = 0; i < 2000 && log.str().find(refused) == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            session.Frame();
        }
    }
    RemoteConfig::LogStream = &std::cerr;
    EXPECT_NE(log.str().find(refused), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("127.0.0.1"), std::string::npos) << "a session: " << log.str();
    EXPECT_EQ(RemoteConfig::ServerUrl(), built) << "the session gives the build's server back";

    TempDataDir data;
    test::GameOutcome run = RunGame("--frames 60 --data-dir " + data.Dir());  // paced: 1 s
    EXPECT_NE(run.Err.find(refused), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("127.0.0.1"), std::string::npos) << "a run: " << run.Err;
}

}  // namespace
}  // namespace tw
