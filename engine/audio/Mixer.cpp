/*
 * Holds one process-wide list of voices and sums the playing ones into an interleaved buffer. Mix
 * zeroes the buffer, lets MixVoice add each voice under the lock, and clamps once the lock is
 * released. Since the lock is held for the whole summing pass, long edits elsewhere delay the
 * audio callback.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace tw {

namespace {

struct State {
    std::mutex lock;
    std::vector<Mixer::Voice*> voices;
};

// Never destroyed: sources in static storage may unregister after main returns.
State& S() {
    static State* s = new State;
    return *s;
}

// Linear interpolation between neighbouring samples; past the last sample the clip fades
// toward silence rather than holding its final value.
void MixVoice(Mixer::Voice& v, float* out, int frames, int channels) {
    const std::vector<float>& data = v.clip->Samples();
    const size_t n = data.size();
    const double end = double(n);
    double pos = v.position;
    for (int f = 0; f < frames && pos < end; ++f, pos += v.pitch) {
        size_t i = size_t(pos);
        float frac = float(pos - double(i));
        float a = data[i];
        // Half a step past a last sample of 0.8, the result is 0.8 + (0 - 0.8) * 0.5 = 0.4 before
        // volume.
        float b = i + 1 < n ? data[i + 1] : 0.0f;
        float s = (a + (b - a) * frac) * v.volume;
        float* frame = out + size_t(f) * size_t(channels);
        for (int c = 0; c < channels; ++c) frame[c] += s;
    }
    // An empty clip has end 0, so it skips the loop and stops here at once.
    if (pos >= end) {
        v.playing = false;
        v.position = 0;
    } else {
        v.position = pos;
    }
}

}  // namespace

std::mutex& Mixer::Lock() {
    return S().lock;
}

void Mixer::Add(Voice* v) {
    std::lock_guard<std::mutex> hold(S().lock);
    S().voices.push_back(v);
}

void Mixer::Remove(Voice* v) {
    std::lock_guard<std::mutex> hold(S().lock);
    auto& list = S().voices;
    list.erase(std::remove(list.begin(), list.end(), v), list.end());
}

void Mixer::Mix(float* out, int frames, int channels) {
    if (frames <= 0 || channels <= 0) return;
    const size_t count = size_t(frames) * size_t(channels);
    std::fill(out, out + count, 0.0f);
    {
        std::lock_guard<std::mutex> hold(S().lock);
        for (Voice* v : S().voices)
            if (v->playing && v->clip) MixVoice(*v, out, frames, channels);
    }
    // Only the finished sum is limited: voices at 0.9 and 0.6 give 1.5, stored as 1.
    for (size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace tw
