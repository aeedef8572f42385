#pragma once
// One per-track override of the remote document. Field names are the document's keys; every
// field keeps its default unless the document gives it with the right type.
#include <nlohmann/json_fwd.hpp>

#include <string>

namespace tw {

struct MapOverride {
    /// Records in the track catalogue.
    static constexpr int Tracks = 11;
    /// Which catalogue record; only 0 <= index < 11 applies.
    int index = -1;
    std::string name;
    std::string desc;
    /// Each backslash-n pair becomes a line break.
    std::string hint;
    std::string sky;
    std::string horizon;
    std::string accent;
    std::string ground;
    int star2 = 0;
    int star3 = 0;
    float gravityScale = 0;

    static MapOverride FromJson(const nlohmann::json& obj);
    bool operator==(const MapOverride&) const = default;
};

}  // namespace tw
