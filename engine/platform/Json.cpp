/*
 * Parses JSON text into a document cut off at a depth limit, then reads typed members out of it.
 * ParseObject feeds the parser's events to a ShallowBuilder, which grows the tree from a stack of
 * open containers, and hands over the tree only when the top level is an object. The Read
 * overloads and Array look members up through Member and check the type before giving anything
 * back, so a bad value looks the same to the caller as an absent one.
 */
#include "engine/platform/Json.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

namespace tw {
namespace {

using json = nlohmann::json;

// Builds the document from parser events, dropping everything nested deeper than the limit.
// Each event does constant work: nothing already built is ever walked again (nlohmann's own
// callback parser rescans the parent object at every closing brace, quadratic in the number
// of siblings).
class ShallowBuilder : public nlohmann::json_sax<json> {
public:
    explicit ShallowBuilder(int maxDepth) : maxDepth(maxDepth) {}

    json root;
    std::string error;

    // The handlers return true even for dropped values, because false would stop the parse; the
    // syntax of dropped parts is therefore still checked.
    bool null() override { return Place(json(nullptr)), true; }
    bool boolean(bool v) override { return Place(json(v)), true; }
    bool number_integer(number_integer_t v) override { return Place(json(v)), true; }
    bool number_unsigned(number_unsigned_t v) override { return Place(json(v)), true; }
    bool number_float(number_float_t v, const string_t&) override { return Place(json(v)), true; }
    bool string(string_t& v) override { return Place(json(std::move(v))), true; }
    bool binary(binary_t& v) override { return Place(json::binary(std::move(v))), true; }

    bool start_object(std::size_t) override { return Open(json::object()), true; }
    bool end_object() override { return Close(), true; }
    bool start_array(std::size_t) override { return Open(json::array()), true; }
    bool end_array() override { return Close(), true; }

    bool key(string_t& k) override {
        // Creates the member at once as null, and the value event that follows fills it. A
        // repeated key gets the same slot, so the last value wins.
        if (Kept()) slot = &(*open.back())[std::move(k)];
        return true;
    }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        error = e.what();
        return false;
    }

private:
    // The value about to be placed sits at depth open + dropped (the top level is depth 0).
    bool Kept() const { return dropped == 0 && static_cast<int>(open.size()) <= maxDepth; }

    json* Place(json&& v) {
        // With maxDepth 1, {"a":{"b":1}} keeps a, as one container is open, but not b, as two are:
        // a ends up as an empty object.
        if (!Kept()) return nullptr;
        if (open.empty()) {
            root = std::move(v);
            return &root;
        }
        json& parent = *open.back();
        if (parent.is_array()) {
            auto& items = parent.get_ref<json::array_t&>();
            items.push_back(std::move(v));
            return &items.back();
        }
        *slot = std::move(v);
        return slot;
    }
    // A container's own slot is stable while it is open: its parent gets nothing new until
    // it closes.
    void Open(json&& empty) {
        if (json* p = Place(std::move(empty))) {
            open.push_back(p);
        } else {
            // Nothing is pushed for a dropped container; the count alone lets Close pair each end
            // with its start.
            ++dropped;
        }
    }
    void Close() {
        if (dropped > 0) {
            --dropped;
        } else {
            open.pop_back();
        }
    }

    int maxDepth;
    std::vector<json*> open;  // kept containers, outermost first
    int dropped = 0;          // open containers being dropped, innermost of all
    json* slot = nullptr;     // where the current object member's value goes
};

}  // namespace

Json::Parsed Json::ParseObject(std::string_view text, int maxDepth) {
    Parsed p;
    // Blank text would be a parse error, so it is caught here and stays Nothing.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return p;
    ShallowBuilder builder(maxDepth);
    bool ok = false;
    try {
        ok = json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const json::exception& e) {
        builder.error = e.what();
    }
    if (!ok) {
        p.Result = Outcome::Invalid;
        p.Error = builder.error.empty() ? "parse error" : builder.error;
        return p;
    }
    if (builder.root.is_object()) {
        p.Result = Outcome::Object;
        p.Value = std::move(builder.root);
    }
    return p;
}

const nlohmann::json* Json::Member(const nlohmann::json& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    // Points into obj, so it is good only while obj lives and keeps the member. A member holding
    // null is found; the callers' type checks turn it away.
    return it == obj.end() ? nullptr : &*it;
}

bool Json::Read(const nlohmann::json& obj, const char* key, int& out) {
    const nlohmann::json* v = Member(obj, key);
    if (!v) return false;
    // is_number_integer is true for unsigned values too, hence the second test. The parser stores
    // 5 as unsigned and -5 as signed.
    if (v->is_number_integer() && !v->is_number_unsigned()) {
        auto i = v->get<int64_t>();
        if (i < INT_MIN || i > INT_MAX) return false;
        out = static_cast<int>(i);
        return true;
    }
    if (v->is_number_unsigned()) {
        auto u = v->get<uint64_t>();
        // Compared in 64 bits before narrowing: 4294967297 is refused instead of wrapping to 1.
        if (u > static_cast<uint64_t>(INT_MAX)) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (v->is_number_float()) {
        double d = v->get<double>();
        // Whole numbers written as floats pass, so 1e3 reads as 1000 and 2.5 is refused. The range
        // test must precede the cast, which is undefined for values outside int.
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
    // Tested while still a double, since 1e39 is finite here but beyond what a float can hold.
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
