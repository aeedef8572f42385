#pragma once
// The two clocks. Game time is scaled (slow motion, pause at scale 0) and drives physics;
// real time is unscaled and drives timers, camera and interface animation.
#include <cstdint>

namespace tw {

struct Time {
    /// Seconds of the current frame, scaled. Inside a fixed step it reads the step length.
    static inline float DeltaTime = 0;
    /// Seconds of the current frame, unscaled.
    static inline float UnscaledDeltaTime = 0;
    /// Scaled seconds since start (at the current fixed step while inside one).
    static inline double GameTime = 0;
    /// Unscaled seconds since start.
    static inline double RealTime = 0;
    static inline float TimeScale = 1;
    /// Length of one physics step, in game seconds.
    static inline float FixedDeltaTime = 0.02f;
    /// Physics clock: game time of the current (or last) fixed step.
    static inline double FixedTime = 0;
    /// Fixed steps begun since start: inside a step, that step's number (from 1). Unlike
    /// FixedTime it does not depend on the step length, which slow motion changes.
    static inline int64_t FixedSteps = 0;
    /// Longest game time one frame may feed to physics (guards against a spiral of death).
    static inline float MaximumDeltaTime = 1.0f / 3.0f;
    static inline int64_t FrameCount = 0;
    /// Wall-clock seconds the last frame's work took (updates, physics, drawing), without any
    /// wait for the next frame.
    static inline double LastFrameWork = 0;
    static inline bool InFixedStep = false;

    /// Current UTC time in 100 ns ticks since 0001-01-01 (the remote document's cache-buster).
    static int64_t UtcTicks();
    /// Back to a fresh start (a new loop, a test).
    static void Reset();
};

}  // namespace tw
