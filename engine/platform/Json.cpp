#include "engine/platform/Json.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace tw {

Json::Parsed Json::ParseObject(std::string_view text, int maxDepth) {
    Parsed p;
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return p;
    using Event = nlohmann::json::parse_event_t;
    auto keepShallow = [maxDepth](int depth, Event e, nlohmann::json&) {
        bool opens = e == Event::object_start || e == Event::array_start || e == Event::key ||
                     e == Event::value;
        return !(opens && depth > maxDepth);
    };
    try {
        p.Value = nlohmann::json::parse(text.begin(), text.end(), keepShallow);
    } catch (const nlohmann::json::exception& e) {
        p.Result = Outcome::Invalid;
        p.Error = e.what();
        p.Value = nullptr;
        return p;
    }
    if (p.Value.is_object()) {
        p.Result = Outcome::Object;
    } else {
        p.Value = nullptr;
    }
    return p;
}

const nlohmann::json* Json::Member(const nlohmann::json& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

bool Json::Read(const nlohmann::json& obj, const char* key, int& out) {
    const nlohmann::json* v = Member(obj, key);
    if (!v) return false;
    if (v->is_number_integer() && !v->is_number_unsigned()) {
        auto i = v->get<int64_t>();
        if (i < INT_MIN || i > INT_MAX) return false;
        out = static_cast<int>(i);
        return true;
    }
    if (v->is_number_unsigned()) {
        auto u = v->get<uint64_t>();
        if (u > static_cast<uint64_t>(INT_MAX)) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (v->is_number_float()) {
        double d = v->get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || d < INT_MIN || d > INT_MAX) return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

bool Json::Read(const nlohmann::json& obj, const char* key, float& out) {
    const nlohmann::json* v = Member(obj, key);
    if (!v || !v->is_number()) return false;
    double d = v->get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
    out = static_cast<float>(d);
    return true;
}

bool Json::Read(const nlohmann::json& obj, const char* key, bool& out) {
    const nlohmann::json* v = Member(obj, key);
    if (!v || !v->is_boolean()) return false;
    out = v->get<bool>();
    return true;
}

bool Json::Read(const nlohmann::json& obj, const char* key, std::string& out) {
    const nlohmann::json* v = Member(obj, key);
    if (!v || !v->is_string()) return false;
    out = v->get<std::string>();
    return true;
}

const nlohmann::json* Json::Array(const nlohmann::json& obj, const char* key) {
    const nlohmann::json* v = Member(obj, key);
    return v && v->is_array() ? v : nullptr;
}

}  // namespace tw
