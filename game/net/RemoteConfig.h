#pragma once
// The remote configuration, its static part: where the document lives, applying a document
// (tuning, gravity, per-track overrides over a snapshot of the built-in catalogue), the cache,
// and how versions, colours and the update link are read. Log lines go to stderr.
#include <array>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Http.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Math.h"
#include "game/net/RemoteConfigData.h"

namespace tw {

class RemoteConfig : public Component {
public:
    /// The built-in values of one track that a document may override.
    struct MapInfoSnapshot {
        std::string Name, Desc, Hint;
        Color Sky, Horizon, Accent, Ground;
        int Star2 = 0, Star3 = 0;
        float GravityScale = 1;
    };

    /// Gravity when the document sets none.
    static constexpr float DefaultGravity = 13;

    /// Raised after every successful application.
    static inline Event<> Applied;
    /// Where the "[RemoteConfig] ..." lines go; null silences them.
    static inline std::ostream* LogStream = &std::cerr;

    /// The last applied document; all defaults until one is applied.
    static const RemoteConfigData& Current() { return current; }
    /// The base gravity the current document asks for: its gravity when > 0, else 13. The game
    /// manager's BaseGravity follows it.
    static float BaseGravity() { return current.gravity > 0 ? current.gravity : DefaultGravity; }

    /// Copies the catalogue's built-in values, once: later calls keep the first copy, so an
    /// applied override is never mistaken for a built-in value.
    static void Snapshot();
    static const std::array<MapInfoSnapshot, 11>& Defaults();

    /// Where a number of the document may take the physics; a positive value outside is
    /// clamped into it (0 and below still mean "not set").
    struct Range {
        float Min, Max;
    };
    static constexpr Range GravityRange{1.0f, 40.0f};
    static constexpr Range MulRange{0.25f, 3.0f};
    static constexpr Range GravityScaleRange{0.1f, 3.0f};
    static constexpr int MaxStarScore = 10'000'000;

    /// A document read, mapped and clamped: the costly part of applying, safe on any thread
    /// (the fetch does it on its worker), so that applying is only assignments.
    struct Prepared {
        RemoteConfigData::Outcome Outcome = RemoteConfigData::Outcome::Nothing;
        RemoteConfigData Doc;
        /// The parser's message when the text is not JSON.
        std::string Error;
        /// Nothing to map because the text is empty or white space (else: not an object).
        bool Blank = true;
        /// Clamp's lines for Doc (already clamped); empty when it was within range.
        std::vector<std::string> Clamped;
        static Prepared From(std::string_view json);
    };

    /// Brings every positive number of doc into its range. One line per key with a value
    /// changed: for a single value "gravity 3e+38 вне 1..40: взято 40", for a key of the maps
    /// entries with several the count and the first of them. Empty when within range.
    static std::vector<std::string> Clamp(RemoteConfigData& doc);

    /// Maps and applies a document. Not JSON, empty, or not an object: a warning, false, and
    /// nothing changes. Otherwise out-of-range numbers are clamped (logged), the document
    /// becomes Current, tuning and the catalogue records are reset to the built-in values and
    /// the document's overrides laid over them, the application is logged and Applied raised.
    static bool Apply(std::string_view json, bool fromNetwork);
    static bool Apply(Prepared doc, bool fromNetwork);
    /// The tracks' names, descriptions and hints again: the built-in ones in the language shown
    /// now, with the current document's over them (after a change of language).
    static void ApplyTexts();
    /// At start-up: applies the cached document if there is one. A cache that is not a valid
    /// document (not JSON, nothing to map, a number out of range) is deleted with a warning and
    /// nothing of it applies; a read failure is a warning.
    static void ApplyCache();
    /// The end of a fetch: a good body is applied and, when it applied within range, cached (a
    /// failing write is ignored); a failed request or an empty answer is logged.
    static void OnFetched(const HttpResult& result);
    /// The same with the body already prepared (on the fetch's worker).
    static void OnFetched(const HttpResult& result, Prepared doc);

    /// Whether the update box shows: the document names a version and a link that UpdateLink
    /// accepts, the version is newer than appVersion, and the platform is not iOS.
    static bool UpdateAvailable(std::string_view appVersion);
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
    /// The address the update box opens for an apkUrl: empty for none; an absolute https
    /// address as it is; a path on the server with ServerUrl in front. Any other scheme
    /// (http:, intent:, file:, javascript: ...) and any address with spaces or control
    /// characters gives empty: a document must not make the device open arbitrary things, nor
    /// download the game over a connection anyone on the way can change.
    static std::string UpdateLink(std::string_view apkUrl);

    /// A backslash followed by n becomes a line break (the document's texts).
    static std::string LineBreaks(const std::string& text);

    /// Extra certificate authority for fetches (the --ca-file option).
    static inline std::string CaFile;
    /// Real time without a fetch after which regaining focus fetches again, seconds.
    static constexpr double RefetchAfter = 60.0;

    // --- the component on the root object ---
    /// Snapshots the catalogue and applies the cached document.
    void Awake() override;
    /// Starts the fetch routine unless one is running.
    void Fetch();
    /// The first frame fetches; later frames finish a running fetch between frames.
    void Update() override;
    void OnDestroy() override;
    /// The application came back to the foreground.
    void OnFocusGained();
    bool Fetching() const { return request != nullptr; }
    double LastFetch() const { return lastFetch; }

private:
    static inline RemoteConfigData current;

    std::unique_ptr<HttpRequest> request;
    // Filled by the request's worker before it reports done.
    std::shared_ptr<Prepared> prepared;
    double lastFetch = -999.0;
    /// The frame the request started in; its answer is taken from the next frame on.
    int64_t requestFrame = 0;
    bool firstFrameDone = false;
    int focusToken = 0;
};

}  // namespace tw
