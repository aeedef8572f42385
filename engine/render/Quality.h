#pragma once
// Levels of drawing quality, each a set of render settings: the best first, each next one
// cheaper. The best is the look the game is made for; the cheaper ones give up pixels (the 3D
// view drawn smaller and scaled up under a sharp interface), multisampling (an edge blend in
// the post pass instead), bloom resolution, shadow resolution and freshness, and particles.
#include <array>

namespace tw {

struct QualityLevel {
    /// Side of the 3D view relative to the frame (1: drawn at the frame's own size).
    float RenderScale = 1.0f;
    /// Multisampling of the 3D view (1: none).
    int Samples = 4;
    /// Smooth geometry edges in the post pass (for levels without multisampling).
    bool EdgeBlend = false;
    /// The first bloom level is the image divided by this on each side; 0 turns bloom off.
    int BloomDivisor = 4;
    /// Shadow map size in texels (square).
    int ShadowMapSize = 2048;
    /// The shadow map is redrawn every this many frames while the sun keeps still and the
    /// view stays within the map.
    int ShadowInterval = 1;
    /// Particles emitted relative to the full count.
    float Particles = 1.0f;
    /// Frame time relative to the best level's where drawing is what takes the time (measured
    /// on a track with software rendering): the guess for a step not measured yet.
    float Cost = 1.0f;

    bool operator==(const QualityLevel&) const = default;
};

struct Quality {
    static constexpr int Count = 5;
    /// Index 0 is the full look; Count - 1 the cheapest.
    static const std::array<QualityLevel, Count> Levels;
    static constexpr int Best = 0;
    static constexpr int Cheapest = Count - 1;
};

/// Chooses the quality level from measured frame times: steps to a cheaper level when the
/// frame is over budget for a while, back to a better one when it has been well under for
/// longer, at most one change a second. Before stepping up it predicts the better level's
/// frame time from what the last step down to the current level saved (or from the levels'
/// Cost before any), so a load between two levels settles on the cheaper one instead of
/// swinging between them. Where frame times are capped at the display's pace it cannot
/// predict, so it tries the better level and backs off further after each that fails.
class QualityController {
public:
    struct Config {
        double Budget = 1.0 / 60.0;
        /// Over Budget * Over for DownHold seconds steps down...
        double Over = 1.2;
        double DownHold = 0.5;
        /// ...under Budget * Under for UpHold seconds steps up.
        double Under = 0.7;
        double UpHold = 3.0;
        /// No two changes closer than this (seconds).
        double MinInterval = 1.0;
        /// Time constant of the averaged frame time (seconds).
        double Smoothing = 0.25;
        /// Frame times never show less than the display's pace: only the interval between
        /// frames says what drawing costs (the browser, where it finishes in another process).
        /// Then keeping the pace (under Budget * Keeps) counts as well under, and a level
        /// stepped down from is tried again only after RetryAfter seconds, doubled each time.
        bool Paced = false;
        double Keeps = 1.1;
        double RetryAfter = 15.0;
    };

    explicit QualityController(int start = Quality::Count / 2) : QualityController(start, {}) {}
    QualityController(int start, Config config);

    /// One frame took frameSeconds, ending at now (seconds of real time). Returns the level
    /// to draw the next frame at.
    int Feed(double frameSeconds, double now);
    int Level() const { return level; }
    /// The averaged frame time at the current level.
    double Average() const { return average; }

private:
    void Change(int to, double now);

    Config cfg;
    int level;
    double average = 0;
    bool primed = false;
    double lastChange = 0, lastFeed = 0;
    bool started = false;
    double since = 0;  // when the current level began
    double overSince = -1, underSince = -1;
    // The average just before the last step down, until the new level has settled.
    double leaving = 0;
    // Frame time of the level above over this one, measured across the last step down to
    // each level; 0: never measured.
    std::array<double, Quality::Count> ratio{};
    // Paced: when each level may be tried again, and how long the next wait is.
    std::array<double, Quality::Count> retryAt{};
    std::array<double, Quality::Count> retryWait{};
};

}  // namespace tw
