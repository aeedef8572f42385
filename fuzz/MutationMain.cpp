// Stand-in driver where libFuzzer is missing: feeds the target its seed documents and then a
// fixed number of seeded mutations of them (byte flips, cuts, splices, JSON tokens).
//     fuzz_remote_config_mutations SEED_DIR [COUNT]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Both are defined by the fuzz target linked with this driver; main calls the first once, before
// any document is run.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Run(const std::string& doc) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(doc.data()), doc.size());
}

// Inserted at an arbitrary byte offset, so they often break the JSON syntax on purpose, unlike
// Values.
const char* const Tokens[] = {
    "{",
    "}",
    "[",
    "]",
    ",",
    ":",
    "\"",
    "null",
    "true",
    "false",
    "0",
    "-1",
    "1e308",
    "1e400",
    "2147483648",
    "-0",
    "0.5",
    "\"index\"",
    "\"maps\"",
    "\"name\"",
    "\"sky\"",
    "\"#fff\"",
    "\"#ff8800aa\"",
    "\"gravity\"",
    "\"apkUrl\"",
    "\"javascript:x\"",
    "\"https://a\"",
    "\"latestVersion\"",
    "\"1..2\"",
    "\"\\u0000\"",
    "\"\\ud800\"",
    "\xd0\x9f",
    "\xff",
    "\"star2\"",
    "\"gravityScale\"",
    "[[[[[[[[",
    "]]]]]]]]",
    "{\"a\":{\"b\":{\"c\":",
};

// Values that keep a document valid JSON when they replace another value.
const char* const Values[] = {
    "null",
    "true",
    "0",
    "-7",
    "3.5",
    "1e38",
    "1e39",
    "2147483647",
    "2147483648",
    "-0.0",
    "\"\"",
    "\"#fa0\"",
    "\"#ff8800\"",
    "\"#ff8800zz\"",
    "\"1.0.1\"",
    "\"0.9\"",
    "\"/dl/x.apk\"",
    "\"intent://x\"",
    "\"https://h/x\"",
    "\"http:x\"",
    "\"\\u0000\"",
    "\"\\n\"",
    "[]",
    "{}",
    "[1, {\"index\": 2}]",
    "{\"index\": 1, \"name\": \"a\"}",
    "[[[[[]]]]]",
};

// Replaces the value after a random ':' (up to the next ',' or '}' at the same level).
void ReplaceValue(std::string& doc, std::mt19937& rng) {
    if (doc.empty()) return;
    // Searches from a random offset and falls back to the first colon when none follows. The colon
    // may also lie inside a string, such as a URL.
    size_t colon = doc.find(':', rng() % doc.size());
    if (colon == std::string::npos) colon = doc.find(':');
    if (colon == std::string::npos) return;
    size_t end = colon + 1;
    int depth = 0;
    bool quoted = false;
    // Finds the end of the value, passing over strings and nested brackets. In {"a":[1,2],"b":3},
    // starting after the first colon, the comma inside the array is at depth 1 and is skipped; the
    // one after ] is at depth 0 and ends the value.
    for (; end < doc.size(); ++end) {
        char c = doc[end];
        if (quoted) {
            if (c == '\\')
                ++end;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}' || c == ',') {
            if (depth == 0) break;
            if (c != ',') --depth;
        }
    }
    // A backslash at the very end of doc can push end one past its size; replace cuts the count to
    // what is there.
    doc.replace(colon + 1, end - colon - 1, Values[rng() % std::size(Values)]);
}

// Takes doc by value, so the caller's string stays intact. seeds must not be empty, because case 4
// takes a remainder by its size.
std::string Mutate(std::string doc, std::mt19937& rng, const std::vector<std::string>& seeds) {
    int steps = 1 + static_cast<int>(rng() % 3);
    for (int s = 0; s < steps; ++s) {
        // Can equal doc.size(), which suits inserting at the end; the cases that index a byte
        // therefore test at < doc.size().
        size_t at = doc.empty() ? 0 : rng() % (doc.size() + 1);
        // Three steps in four swap a whole value, so that many mutants still parse and reach the
        // code behind the parser.
        if (rng() % 4 != 0) {
            ReplaceValue(doc, rng);
            continue;
        }
        switch (rng() % 6) {
            case 0:
                if (!doc.empty() && at < doc.size()) doc[at] = static_cast<char>(rng());
                break;
            case 1:
                if (!doc.empty() && at < doc.size()) doc[at] ^= static_cast<char>(1 << (rng() % 8));
                break;
            case 2:
                // Removes up to 15 bytes; erase stops at the end of the string.
                doc.erase(at, rng() % 16);
                break;
            case 3:
                doc.insert(at, Tokens[rng() % std::size(Tokens)]);
                break;
            case 4: {
                const std::string& other = seeds[rng() % seeds.size()];
                size_t from = other.empty() ? 0 : rng() % other.size();
                doc.insert(at, other.substr(from, rng() % 64));
                break;
            }
            default:
                // at is at most the current size, so this cuts the tail and does not extend.
                doc.resize(at);
                break;
        }
    }
    return doc;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR [COUNT]\n", argv[0]);
        return 2;
    }
    // Text that is not a number gives 0, and then just the seeds are run.
    long count = argc > 2 ? std::atol(argv[2]) : 100000;
    LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "no seeds in %s\n", argv[1]);
        return 2;
    }
    for (const std::string& s : seeds) Run(s);
    // A fixed generator seed makes runs repeat the same mutations, as long as the directory lists
    // its files in the same order.
    std::mt19937 rng(20240601);
    std::string doc = seeds[0];
    for (long i = 0; i < count; ++i) {
        // Mostly walk on from the last mutant, now and then start over from a seed.
        if (rng() % 2 == 0 || doc.size() > 8192) doc = seeds[rng() % seeds.size()];
        doc = Mutate(doc, rng, seeds);
        Run(doc);
    }
    std::printf("%ld documents\n", count + static_cast<long>(seeds.size()));
    return 0;
}
