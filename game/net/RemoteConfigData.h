#pragma once
// The remote document's top level. Field names are the document's keys, matched exactly;
// a missing key, or one of the wrong type, keeps the default; unknown keys are ignored.
#include <string>
#include <string_view>
#include <vector>

#include "game/net/MapOverride.h"

namespace tw {

struct RemoteConfigData {
    /// Document version, only logged.
    int configVersion = 0;
    /// Newest application version, dotted numbers.
    std::string latestVersion;
    /// Where to get it: an absolute address or a path on the server.
    std::string apkUrl;
    /// The update notice; empty: the default one.
    std::string updateMessage;
    /// The menu's news line; backslash-n becomes a line break.
    std::string news;
    // Each applies when > 0.
    float gravity = 0;
    float spinMul = 0;
    float bounceMul = 0;
    float driftMul = 0;
    /// Entries that are not objects or name no track of the catalogue (index missing, mistyped
    /// or outside 0..10) are left out.
    std::vector<MapOverride> maps;

    enum class Outcome {
        Mapped,   ///< out holds the document
        Nothing,  ///< empty text, null, or a top level that is not an object
        BadJson,  ///< not JSON; error holds the parser's message
    };
    /// Maps text onto out (reset to defaults first); error is set only for BadJson.
    static Outcome FromJson(std::string_view text, RemoteConfigData& out, std::string& error);

    bool operator==(const RemoteConfigData&) const = default;
};

}  // namespace tw
