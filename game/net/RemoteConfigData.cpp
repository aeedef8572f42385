#include "game/net/RemoteConfigData.h"

#include "engine/platform/Json.h"

namespace tw {

RemoteConfigData::Outcome RemoteConfigData::FromJson(std::string_view text, RemoteConfigData& out,
                                                     std::string& error) {
    out = RemoteConfigData{};
    // Depth 3 reaches the fields of a maps entry; anything deeper is junk to us.
    Json::Parsed doc = Json::ParseObject(text, 3);
    if (doc.Result == Json::Outcome::Invalid) {
        error = doc.Error;
        return Outcome::BadJson;
    }
    if (doc.Result == Json::Outcome::Nothing) return Outcome::Nothing;

    const nlohmann::json& o = doc.Value;
    Json::Read(o, "configVersion", out.configVersion);
    Json::Read(o, "latestVersion", out.latestVersion);
    Json::Read(o, "apkUrl", out.apkUrl);
    Json::Read(o, "updateMessage", out.updateMessage);
    Json::Read(o, "news", out.news);
    Json::Read(o, "gravity", out.gravity);
    Json::Read(o, "spinMul", out.spinMul);
    Json::Read(o, "bounceMul", out.bounceMul);
    Json::Read(o, "driftMul", out.driftMul);
    if (const nlohmann::json* maps = Json::Array(o, "maps")) {
        // An entry without a track of the catalogue would be skipped when applied: leaving it
        // out here keeps a document of a million empty entries cheap.
        for (const nlohmann::json& entry : *maps) {
            int index = -1;
            if (!Json::Read(entry, "index", index) || index < 0 || index >= MapOverride::Tracks)
                continue;
            out.maps.push_back(MapOverride::FromJson(entry));
        }
    }
    return Outcome::Mapped;
}

}  // namespace tw
