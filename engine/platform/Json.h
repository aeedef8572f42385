#pragma once
// JSON text onto records, forgivingly: a key of the wrong type counts as missing, unknown keys
// are ignored, and a document that is not an object maps to nothing.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace tw {

class Json {
public:
    enum class Outcome {
        Object,   ///< a top-level object to read from
        Nothing,  ///< empty text, null, or a top level that is not an object
        Invalid,  ///< not JSON; the error holds the parser's message
    };
    struct Parsed {
        Outcome Result = Outcome::Nothing;
        nlohmann::json Value;
        std::string Error;
    };

    /// Parses text expecting an object. Values nested deeper than maxDepth (the top-level
    /// object's members are depth 1) are dropped while parsing, so hostile nesting costs no
    /// memory beyond the parser's own stack.
    static Parsed ParseObject(std::string_view text, int maxDepth = 16);

    // Each Read sets out from obj[key] and returns true when obj is an object holding key with
    // a fitting value; otherwise out keeps its value.
    /// An integer in int's range (a number with a fraction does not fit).
    static bool Read(const nlohmann::json& obj, const char* key, int& out);
    /// Any finite number within float's range.
    static bool Read(const nlohmann::json& obj, const char* key, float& out);
    static bool Read(const nlohmann::json& obj, const char* key, bool& out);
    static bool Read(const nlohmann::json& obj, const char* key, std::string& out);
    /// The member when it is an array; nullptr otherwise.
    static const nlohmann::json* Array(const nlohmann::json& obj, const char* key);

private:
    static const nlohmann::json* Member(const nlohmann::json& obj, const char* key);
};

}  // namespace tw
