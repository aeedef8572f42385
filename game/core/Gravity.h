#pragma once
// World gravity before a track's own scale: shared by the run flow, which sets it, and the
// athlete and the remote document, which read and change it.
namespace tw {

struct Gravity {
    /// The player's gravity level multiplier; 1 outside tracks.
    static inline float Mul = 1.0f;
    /// Gravity magnitude before multipliers, m/s²; the remote document may change it.
    static inline float Base = 13.0f;
};

}  // namespace tw
