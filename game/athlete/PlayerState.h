#pragma once
// The athlete's motion state; only the athlete writes it.

namespace tw {

enum class PlayerState : int {
    Standing = 0,
    Airborne = 1,
    OnBar = 2,
    Crashed = 3,
};

/// The state's name as written in reports ("Standing", ...).
constexpr const char* PlayerStateName(PlayerState s) {
    switch (s) {
        case PlayerState::Standing:
            return "Standing";
        case PlayerState::Airborne:
            return "Airborne";
        case PlayerState::OnBar:
            return "OnBar";
        case PlayerState::Crashed:
            return "Crashed";
    }
    return "Unknown";
}

}  // namespace tw
