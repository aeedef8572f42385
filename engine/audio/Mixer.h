#pragma once
// Sums the playing voices into the output buffer. Runs on SDL's audio thread; every voice and
// the voice list are guarded by one mutex that the main thread takes only for short edits.
#include <mutex>

namespace tw {

class AudioClip;

class Mixer {
public:
    /// One playing sound. Owned by its source; read and advanced by Mix under Lock().
    struct Voice {
        /// Kept alive by the owner for as long as it is set here.
        const AudioClip* clip = nullptr;
        /// Read position in clip samples; fractional when the pitch is not 1.
        double position = 0;
        float volume = 1;
        /// Read step per output sample: 2 plays twice as fast and an octave up.
        float pitch = 1;
        bool playing = false;
    };

    /// Overwrites out (frames × channels interleaved floats) with the sum of the playing
    /// voices, clamped to [-1, 1]. A voice that runs past its clip's end stops
    /// and rewinds.
    static void Mix(float* out, int frames, int channels);

    static std::mutex& Lock();
    /// Both take the lock themselves; after Remove returns, Mix no longer touches the voice.
    static void Add(Voice* v);
    static void Remove(Voice* v);
};

}  // namespace tw
