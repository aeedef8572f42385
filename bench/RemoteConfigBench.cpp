// Reading a megabyte-sized remote document (the most the fetch accepts): what the fetch's
// worker and a start-up from the cache spend on it, and what applying it costs the main thread.
#include <benchmark/benchmark.h>

#include <string>

#include "game/net/RemoteConfig.h"

namespace {

constexpr size_t Megabyte = size_t{1} << 20;

// {"maps": [{}, {}, ...]} up to a megabyte: the hostile case (349,000 entries).
std::string EmptyEntries() {
    std::string doc = R"({"maps": [{})";
    while (doc.size() + 5 < Megabyte) doc += ",{}";
    return doc + "]}";
}

// Entries as a real document has them, repeated up to a megabyte (about 8,000).
std::string RealisticEntries() {
    std::string doc = R"({"configVersion": 9, "news": "Новый сезон!", "maps": [)";
    for (int i = 0; doc.size() + 200 < Megabyte; ++i) {
        if (i) doc += ",";
        doc += R"({"index": )" + std::to_string(i % 11) +
               R"(, "name": "Крыши", "sky": "#102030", "horizon": "#fff", "star2": 900, )"
               R"("star3": 2500, "gravityScale": 0.8, "hint": "Держи\nгруппировку"})";
    }
    return doc + "]}";
}

// Short entries, about 40,000 of them.
std::string ShortEntries() {
    std::string doc = R"({"maps": [)";
    // Appended piece by piece: GCC 12 at -O3 takes a literal put in front of a temporary
    // string for an overlapping copy (a false -Wrestrict).
    for (int i = 0; doc.size() + 40 < Megabyte; ++i) {
        if (i) doc += ',';
        doc += R"({"index":)";
        doc += std::to_string(i % 11);
        doc += R"(,"star2":900})";
    }
    return doc + "]}";
}

void Prepare(benchmark::State& state, const std::string& doc) {
    for (auto _ : state) {
        tw::RemoteConfig::Prepared p = tw::RemoteConfig::Prepared::From(doc);
        benchmark::DoNotOptimize(p.Doc.maps.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
    state.counters["entries"] =
        static_cast<double>(tw::RemoteConfig::Prepared::From(doc).Doc.maps.size());
}

void BM_PrepareMegabyteOfEmptyEntries(benchmark::State& state) {
    Prepare(state, EmptyEntries());
}
BENCHMARK(BM_PrepareMegabyteOfEmptyEntries)->Unit(benchmark::kMillisecond);

void BM_PrepareMegabyteOfRealisticEntries(benchmark::State& state) {
    Prepare(state, RealisticEntries());
}
BENCHMARK(BM_PrepareMegabyteOfRealisticEntries)->Unit(benchmark::kMillisecond);

void BM_PrepareMegabyteOfShortEntries(benchmark::State& state) {
    Prepare(state, ShortEntries());
}
BENCHMARK(BM_PrepareMegabyteOfShortEntries)->Unit(benchmark::kMillisecond);

// The main thread's share once the worker has prepared it.
void BM_ApplyPreparedMegabyte(benchmark::State& state) {
    tw::RemoteConfig::LogStream = nullptr;
    const tw::RemoteConfig::Prepared p = tw::RemoteConfig::Prepared::From(RealisticEntries());
    for (auto _ : state) benchmark::DoNotOptimize(tw::RemoteConfig::Apply(p, false));
    tw::RemoteConfig::Apply("{}", false);
}
BENCHMARK(BM_ApplyPreparedMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace
