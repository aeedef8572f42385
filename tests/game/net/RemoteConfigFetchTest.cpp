/*
 * Takes the example document through one whole fetch: a local HTTPS server offers it, the request
 * downloads it, the text is mapped, and the finished result goes to OnFetched, whose effects on
 * the log, the cache file and the track table are checked. The server address and log stream are
 * static in RemoteConfig, so the test puts both back itself.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "engine/platform/Http.h"
#include "game/core/MapInfo.h"
#include "game/net/RemoteConfig.h"
#include "game/net/RemoteConfigData.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/TempDataDir.h"

namespace tw {
namespace {

// Binary mode keeps line ends unchanged for the byte comparisons. A file that cannot be opened
// gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The example document in server/ fetched the way the game asks for it (cache-busting query
// included) and mapped: keeps the example and the mapping in step.
TEST(RemoteConfigFetch, ExampleDocumentFromLocalServer) {
    const std::string doc = ReadAll(TW_SOURCE_DIR "/server/api/config.json");
    ASSERT_FALSE(doc.empty());
    test::HttpsServer server;
    server.Put("api/config.json", doc);

    const std::string built = RemoteConfig::ServerUrl();
    ASSERT_TRUE(RemoteConfig::SetServerUrl(server.Url("")));
    HttpOptions options;
    options.CaFile = server.CaFile();
    auto request = HttpRequest::Start(RemoteConfig::RequestUrl(638400000000000000), options);
    // Restored before the next ASSERT can leave the test early. UpdateLink below also expects the
    // built address.
    RemoteConfig::SetServerUrl(built);
    // Waits at most about 15 seconds, 3000 rounds of 5 ms.
    for (int i = 0; i < 3000 && !request->Done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(request->Done());
    ASSERT_TRUE(request->Result().Ok) << request->Result().Error;
    EXPECT_EQ(request->Result().Body, doc);

    RemoteConfigData d;
    std::string error;
    ASSERT_EQ(RemoteConfigData::FromJson(request->Result().Body, d, error),
              RemoteConfigData::Outcome::Mapped);
    EXPECT_EQ(d.configVersion, 1);
    EXPECT_EQ(RemoteConfig::CompareVersions(d.latestVersion, "1.0"), 1);
    EXPECT_EQ(RemoteConfig::UpdateLink(d.apkUrl), built + d.apkUrl);
    ASSERT_EQ(d.maps.size(), 3u);
    Color sky;
    EXPECT_TRUE(RemoteConfig::TryColor(d.maps[1].sky, sky));
    for (const MapOverride& m : d.maps) {
        EXPECT_GE(m.index, 0);
        EXPECT_LT(m.index, 11);
    }

    // The end of the fetch routine: applied, cached byte for byte.
    TempDataDir data;
    std::ostringstream log;
    RemoteConfig::LogStream = &log;
    RemoteConfig::OnFetched(request->Result());
    EXPECT_EQ(log.str(), "[RemoteConfig] применён v1 (сервер)\n");
    EXPECT_EQ(ReadAll(RemoteConfig::CachePath()), doc);
    // Mapping keeps the escape as two characters; applying must have replaced it.
    EXPECT_EQ(MapInfo::All()[7].Hint.find("\\n"), std::string::npos);
    EXPECT_FLOAT_EQ(MapInfo::All()[7].GravityScale, 0.8f);
    RemoteConfig::Apply("{}", false);
    // The stream is a local object, so the static pointer must leave it before the test returns.
    // That is also why only EXPECT is used once it is set.
    RemoteConfig::LogStream = &std::cerr;
}

}  // namespace
}  // namespace tw
