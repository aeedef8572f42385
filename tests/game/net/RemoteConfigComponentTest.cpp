// The remote configuration as the game runs it: on the root object, fetching on the first frame
// and again when the application returns after a while; and the real executable against a local
// HTTPS server, then offline from its cache.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/Loop.h"
#include "engine/platform/AppFocus.h"
#include "engine/platform/Time.h"
#include "game/net/RemoteConfig.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/TempDataDir.h"

namespace tw {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
    EXPECT_TRUE(rc->Fetching());
    FinishFetch(rc);
    double first = rc->LastFetch();
    EXPECT_GE(first, 0);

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

    // A return while a fetch runs does not start another one.
    loop.Frame(70.0f);
    AppFocus::Changed(true);
    double third = rc->LastFetch();
    loop.Frame(70.0f);
    AppFocus::Changed(true);
    EXPECT_EQ(rc->LastFetch(), third);
    FinishFetch(rc);
}

struct GameRun {
    int code = -1;
    std::string err;
};

GameRun RunGame(const std::string& args) {
    std::string errFile =
        std::string(TW_BINARY_DIR) + "/remote_run_" + std::to_string(::getpid()) + ".err";
    std::string cmd = std::string(TW_EXE) + " --headless " + args + " 2>" + errFile;
    GameRun r;
    int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadAll(errFile);
    std::remove(errFile.c_str());
    return r;
}

TEST(RemoteConfigGame, ServerRunThenOfflineRunFromCache) {
    const std::string doc = ReadAll(TW_SOURCE_DIR "/server/api/config.json");
    test::HttpsServer server;
    server.Put("api/config.json", doc);
    TempDataDir data;

    // Paced frames: the fetch runs on real time beside the loop.
    GameRun online = RunGame("--frames 90 --data-dir " + data.Dir() + " --server-url " +
                             server.Url("") + " --ca-file " + server.CaFile());
    ASSERT_EQ(online.code, 0) << online.err;
    EXPECT_NE(online.err.find("[RemoteConfig] применён v1 (сервер)\n"), std::string::npos)
        << online.err;
    EXPECT_EQ(ReadAll(data.File("remote_config.json")), doc) << "cached byte for byte";

    GameRun offline =
        RunGame("--frames 30 --data-dir " + data.Dir() + " --server-url https://127.0.0.1:9");
    ASSERT_EQ(offline.code, 0) << offline.err;
    EXPECT_EQ(offline.err.find("[RemoteConfig] применён v1 (кеш)\n"), 0u) << offline.err;
    EXPECT_NE(offline.err.find("[RemoteConfig] нет связи с сервером: "), std::string::npos)
        << offline.err;
    EXPECT_EQ(ReadAll(data.File("remote_config.json")), doc) << "a failed fetch keeps the cache";

    // A server that is not trusted is refused; the cache stays in force.
    GameRun untrusted =
        RunGame("--frames 60 --data-dir " + data.Dir() + " --server-url " + server.Url(""));
    EXPECT_NE(untrusted.err.find("[RemoteConfig] применён v1 (кеш)"), std::string::npos);
    EXPECT_NE(untrusted.err.find("нет связи с сервером"), std::string::npos) << untrusted.err;
}

}  // namespace
}  // namespace tw
