#pragma once
// Held flags and press counters of the six controls, for one consumer (player or demo).
#include <array>
#include <cstdint>

#include "game/core/Ctl.h"

namespace tw {

struct InputState {
    static constexpr int Count = static_cast<int>(Ctl::Count);

    /// Whether each control is held now.
    std::array<bool, Count> Held{};
    /// Rising edges since creation. They only grow: a consumer keeps its own copy and acts
    /// when the shared counter has moved.
    std::array<int32_t, Count> Presses{};

    bool Get(Ctl c) const { return Held[Index(c)]; }
    /// A rising edge of the held flag counts one press.
    void Set(Ctl c, bool v);
    /// Releases every control; the counters stay.
    void Clear() { Held.fill(false); }

    /// Counts one more press of control i (wraps instead of overflowing).
    void Bump(int i) { Presses[i] = static_cast<int32_t>(static_cast<uint32_t>(Presses[i]) + 1u); }
    static constexpr int Index(Ctl c) { return static_cast<int>(c); }
};

}  // namespace tw
