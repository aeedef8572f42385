#pragma once
// The command line: the one front door for people and tests.
#include <optional>
#include <string>
#include <vector>

namespace tw {

/// Drawing quality for a run: chosen by the frame time, or fixed.
enum class QualityOption { Auto, High, Low };

struct Options {
    bool help = false;
    bool headless = false;
    /// Stop after this many frames; 0 runs until the window closes.
    long frames = 0;
    /// When set, frames run back to back, each this many seconds long.
    std::optional<double> fixedDt;
    /// Where preferences and caches live; empty: the platform's preference path.
    std::string dataDir;
    /// Write the last frame to this PNG file (headless runs then render offscreen).
    std::string screenshot;
    /// Window or offscreen image size in pixels.
    int width = 1280;
    int height = 720;
    /// Print one JSON line of frame statistics at the end.
    bool stats = false;
    /// Start on this catalogue track; none: the menu.
    std::optional<int> map;
    /// Input script played on the track of --map, and where the run's outcome is written.
    std::string script;
    std::string report;
    /// After the run, write the last seconds of the replay to this animated GIF.
    std::string replayGif;
    /// After the run, write it as the results' share button sends it (finished runs only).
    std::string shareRun;
    /// Drawing quality for this run; none: the player's setting.
    std::optional<QualityOption> quality;
    /// A sent run to race on its track: a file, or the text a link carries.
    std::string ghost;
    std::string ghostLink;
    /// Show the menu's demo track.
    bool demo = false;
    /// Remote configuration server (https only) and an extra certificate authority for it.
    std::string serverUrl;
    std::string caFile;
};

struct ParseResult {
    Options options;
    /// One line for the user when the command line is wrong; empty when it is fine.
    std::string error;
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string Usage();

}  // namespace tw
