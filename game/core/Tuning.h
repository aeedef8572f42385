#pragma once
// Global multipliers on the athlete's feel; only the remote configuration changes them.
#include <cmath>

namespace tw {

struct Tuning {
    /// Scales the actively driven somersault torque.
    static inline float SpinMul = 1.0f;
    /// Scales the trampoline rebound speed after clamping.
    static inline float BounceMul = 1.0f;
    /// Scales the horizontal drift push in the air.
    static inline float DriftMul = 1.0f;

    /// A remote value applies when positive and finite; anything else restores exactly 1
    /// (an infinite multiplier would turn the athlete's velocities into NaN).
    static float FromRemote(float v) { return std::isfinite(v) && v > 0.0f ? v : 1.0f; }
    static void Set(float spin, float bounce, float drift) {
        SpinMul = FromRemote(spin);
        BounceMul = FromRemote(bounce);
        DriftMul = FromRemote(drift);
    }
};

}  // namespace tw
