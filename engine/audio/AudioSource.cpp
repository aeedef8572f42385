/*
 * Controls one mixer voice from the game's side while the audio callback advances it. Volume and
 * pitch are stored twice: the plain members serve the getters without locking, and the voice's
 * copies are what Mix reads under the lock.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace tw {

AudioSource::AudioSource() {
    Mixer::Add(&voice);
}

AudioSource::~AudioSource() {
    // Runs before the members are destroyed, so the mixer drops the voice while its clip is still
    // held.
    Mixer::Remove(&voice);
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> c) {
    {
        std::lock_guard<std::mutex> hold(Mixer::Lock());
        voice.playing = false;
        voice.position = 0;
        // Until the swap below, c holds the new clip and the member still holds the old one.
        voice.clip = c.get();
    }
    // The old clip, if this was its last holder, is freed here on the caller's thread,
    // after the mixer has let go of it.
    std::swap(clip, c);
}

void AudioSource::SetVolume(float v) {
    // std::clamp would pass NaN through, hence the separate test.
    volume = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    std::lock_guard<std::mutex> hold(Mixer::Lock());
    voice.volume = volume;
}

void AudioSource::SetPitch(float p) {
    pitch = std::isnan(p) ? 1.0f : std::clamp(p, MinPitch, MaxPitch);
    std::lock_guard<std::mutex> hold(Mixer::Lock());
    voice.pitch = pitch;
}

void AudioSource::Play() {
    if (!clip || !IsActiveAndEnabled()) return;
    std::lock_guard<std::mutex> hold(Mixer::Lock());
    voice.position = 0;
    voice.playing = true;
}

void AudioSource::Stop() {
    std::lock_guard<std::mutex> hold(Mixer::Lock());
    voice.playing = false;
    voice.position = 0;
}

bool AudioSource::IsPlaying() const {
    std::lock_guard<std::mutex> hold(Mixer::Lock());
    return voice.playing;
}

double AudioSource::TimeSamples() const {
    std::lock_guard<std::mutex> hold(Mixer::Lock());
    return voice.position;
}

}  // namespace tw
