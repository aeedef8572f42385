#pragma once

namespace tw {

/// What a surface is to the athlete.
enum class SurfaceKind : int {
    Ground = 0,      // ordinary floor; a crash where the level says ground is death
    Platform = 1,    // ordinary landing surface
    Trampoline = 2,  // contact bounces through Surface::Tramp
    Finish = 3,      // a clean landing here finishes the track
    Water = 4,       // splash and crash
};

}  // namespace tw
