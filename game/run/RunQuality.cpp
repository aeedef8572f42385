/*
 * Picks a quality level each frame and passes it to the pipeline only when it differs from the one
 * last applied.
 */
#include "game/run/RunQuality.h"

#include "engine/render/RenderPipeline.h"
#include "game/progress/SaveData.h"

namespace tw {

namespace {

// A value outside the range of choices, such as -1, falls back to the saved setting.
int Choice(int fixed) {
    return fixed >= 0 && fixed < SaveData::QualityChoiceCount ? fixed : SaveData::QualityIndex();
}

}  // namespace

bool RunQuality::Automatic() const {
    const int choice = Choice(fixed);
    return choice != SaveData::QualityHigh && choice != SaveData::QualityLow;
}

int RunQuality::Next(double frameSeconds, double now) {
    const int choice = Choice(fixed);
    if (choice == SaveData::QualityHigh) return Quality::Best;
    if (choice == SaveData::QualityLow) return Quality::Cheapest;
    return frameSeconds >= 0 ? automatic.Feed(frameSeconds, now) : automatic.Level();
}

void RunQuality::Apply(RenderPipeline& pipeline, double frameSeconds, double now) {
    int level = Next(frameSeconds, now);
    // applied starts at -1, so the first level, an index from 0, gets through.
    if (level == applied) return;
    applied = level;
    pipeline.SetQuality(Quality::Levels[static_cast<size_t>(level)]);
}

}  // namespace tw
