#pragma once
// The drawing quality of a run: the player's setting, unless the run was started with one of
// its own. In the automatic mode the level follows the measured frame times.
#include "engine/render/Quality.h"

namespace tw {

class RenderPipeline;

class RunQuality {
public:
    /// choice: a SaveData::QualityChoice fixed for this run, or -1 for the player's setting
    /// (read every frame, so a change in the settings applies at once).
    explicit RunQuality(int choice = -1, QualityController::Config automaticConfig = {})
        : fixed(choice), automatic(Quality::Count / 2, automaticConfig) {}

    /// The level for the next frame, after one that took frameSeconds (negative: a frame
    /// that drew nothing, which says nothing about drawing) ending at now (seconds).
    int Next(double frameSeconds, double now);
    /// Whether the level follows the frame times (the run's choice or the player's setting).
    bool Automatic() const;
    /// Next, and the pipeline set to it when it changed.
    void Apply(RenderPipeline& pipeline, double frameSeconds, double now);

private:
    int fixed;
    QualityController automatic;
    int applied = -1;
};

}  // namespace tw
