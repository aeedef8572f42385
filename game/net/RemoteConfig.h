#pragma once
// The remote configuration's fixed parts: where the document lives, how versions compare,
// how colours and the update link are read from it.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/Math.h"

namespace tw {

class RemoteConfig {
  public:
    /// The server's base address (https, no trailing slash): the build's TW_SERVER_URL unless
    /// SetServerUrl chose another.
    static const std::string& ServerUrl();
    /// Chooses the server (the --server-url option). Only https addresses with a host are
    /// taken; trailing slashes are dropped. Returns whether url was taken.
    static bool SetServerUrl(std::string url);
    /// ServerUrl + "/api/config.json".
    static std::string ConfigUrl();
    /// ConfigUrl + "?t=" + ticks: the changing query defeats caches on the way.
    static std::string RequestUrl(int64_t utcTicks);
    /// The cached document: "remote_config.json" in the data folder.
    static std::string CachePath();

    /// Dotted versions compared part by part as integers (a missing or non-numeric part is 0):
    /// -1, 0 or 1.
    static int CompareVersions(std::string_view a, std::string_view b);
    /// "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (alpha 1 when absent). out is (0, 0, 0, 0)
    /// unless it parses.
    static bool TryColor(std::string_view hex, Color& out);
    /// The address the update box opens for an apkUrl: empty for none; an absolute http(s)
    /// address as it is; a path on the server with ServerUrl in front. Any other scheme
    /// (intent:, file:, javascript: ...) and any address with spaces or control characters
    /// gives empty: a document must not make the device open arbitrary things.
    static std::string UpdateLink(std::string_view apkUrl);
};

}  // namespace tw
