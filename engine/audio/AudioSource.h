#pragma once
// Plays one clip at a time, non-positional, with volume and pitch. Starting a sound cuts off
// the one still playing; a sound plays to its end and stops. Disabling the source stops it.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/scene/Component.h"

namespace tw {

class AudioSource : public Component {
public:
    static constexpr float MinPitch = 0.01f;
    static constexpr float MaxPitch = 100.0f;

    AudioSource();
    ~AudioSource() override;

    /// Stops what is playing. The source keeps the clip alive while it holds it.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const AudioClip>& Clip() const { return clip; }

    /// Clamped to [0, 1]; not a number reads as 0. Applies at once, also while playing.
    void SetVolume(float v);
    float Volume() const { return volume; }
    /// Playback speed: 2 plays twice as fast, an octave higher. Clamped to
    /// [MinPitch, MaxPitch]; not a number reads as 1.
    void SetPitch(float p);
    float Pitch() const { return pitch; }

    /// Starts the clip from its beginning (also when it was playing). Ignored without a clip
    /// or while the source is disabled or its object inactive.
    void Play();
    void Stop();
    bool IsPlaying() const;
    /// Read position in clip samples; fractional under a pitch other than 1.
    double TimeSamples() const;

    void OnDisable() override { Stop(); }

private:
    std::shared_ptr<const AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    Mixer::Voice voice;  // guarded by Mixer::Lock()
};

}  // namespace tw
