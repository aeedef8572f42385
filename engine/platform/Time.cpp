/*
 * Reads the wall clock as 100 ns ticks and puts the shared clock values back to their starting
 * state.
 */
#include "engine/platform/Time.h"

#include <chrono>

namespace tw {

int64_t Time::UtcTicks() {
    // 0001-01-01 to 1970-01-01 in 100 ns ticks.
    constexpr int64_t EpochTicks = 621355968000000000LL;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    // The division drops what is left below one tick: 250 ns gives 2.
    return EpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
}

void Time::Reset() {
    DeltaTime = UnscaledDeltaTime = 0;
    GameTime = RealTime = FixedTime = 0;
    FixedSteps = 0;
    TimeScale = 1;
    FixedDeltaTime = 0.02f;
    MaximumDeltaTime = 1.0f / 3.0f;
    FrameCount = 0;
    LastFrameWork = 0;
    InFixedStep = false;
}

}  // namespace tw
