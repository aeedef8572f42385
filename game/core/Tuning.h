#pragma once
// Global multipliers on the athlete's feel; only the remote configuration changes them.

namespace tw {

struct Tuning {
    /// Scales the actively driven somersault torque.
    static inline float SpinMul = 1.0f;
    /// Scales the trampoline rebound speed after clamping.
    static inline float BounceMul = 1.0f;
    /// Scales the horizontal drift push in the air.
    static inline float DriftMul = 1.0f;

    /// A remote value applies when positive; anything else restores exactly 1.
    static float FromRemote(float v) { return v > 0.0f ? v : 1.0f; }
    static void Set(float spin, float bounce, float drift) {
        SpinMul = FromRemote(spin);
        BounceMul = FromRemote(bounce);
        DriftMul = FromRemote(drift);
    }
};

}  // namespace tw
