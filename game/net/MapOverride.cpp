/*
 * Fills a MapOverride from one JSON object, starting from the defaults; whatever stays at -1,
 * empty or 0 is what RemoteConfig::Apply treats as "leave the track alone".
 */
#include "game/net/MapOverride.h"

#include "engine/platform/Json.h"

namespace tw {

MapOverride MapOverride::FromJson(const nlohmann::json& obj) {
    MapOverride m;
    Json::Read(obj, "index", m.index);
    Json::Read(obj, "name", m.name);
    Json::Read(obj, "desc", m.desc);
    Json::Read(obj, "hint", m.hint);
    Json::Read(obj, "sky", m.sky);
    Json::Read(obj, "horizon", m.horizon);
    Json::Read(obj, "accent", m.accent);
    Json::Read(obj, "ground", m.ground);
    Json::Read(obj, "star2", m.star2);
    Json::Read(obj, "star3", m.star3);
    Json::Read(obj, "gravityScale", m.gravityScale);
    return m;
}

}  // namespace tw
