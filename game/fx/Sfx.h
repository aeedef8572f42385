#pragma once
// The game's sounds. The game ships no audio files: eight short clips are synthesised after the
// first frame (or by the first sound, if sooner) and played on a small pool of non-positional
// sources on its object. Eight sources bound the polyphony; a ninth overlapping sound cuts off the
// oldest.
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace tw {

class Sfx : public Component {
public:
    /// Levels of the thud and the grab: at the plain level their loudest samples pass full
    /// scale (1.085 and 1.03) and clip in the output.
    static constexpr float ThudGain = 0.9f;
    static constexpr float GrabGain = 0.9f;
    /// Sample rate of every clip.
    static constexpr int SR = AudioClip::Frequency;
    static constexpr int SourceCount = 8;

    /// The single instance; callers check it before playing.
    static inline Sfx* I = nullptr;

    ~Sfx() override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    /// Jumps, lands and hits on a trampoline bed; faster impacts sound higher.
    void Boing(float speed);
    void Thud();
    void Ding(float pitch);
    void Click();
    void Jump();
    void Grab();
    void Land();
    void Fanfare();

    /// Plays clip on the next source of the pool. Nothing when the sound is off or there is
    /// no clip; then the pool does not advance either.
    void Play(const std::shared_ptr<const AudioClip>& clip, float vol, float pitch);

    /// The clips in the order they were built: boing, thud, ding, click, jump, grab, land,
    /// fanfare.
    std::vector<std::shared_ptr<const AudioClip>> Clips();
    /// Whether the clips were synthesised yet.
    bool Synthesised() const { return boing != nullptr; }
    /// Source i of the pool, or null once it was destroyed.
    AudioSource* Source(int i) const { return sources[size_t(i)].Get(); }
    /// Plays so far; the next one goes to source Next() mod SourceCount.
    uint32_t Next() const { return next; }

private:
    static bool SoundOn();
    // Synthesises the clips once.
    void Build();

    // 1 + a·(2r − 1): a random pitch factor within ±a.
    float Jitter(float a);
    // Uniform in [0, 1).
    float Random();

    static std::vector<float> Buf(double len);
    static std::shared_ptr<const AudioClip> Clip(std::string name, std::vector<float> data);
    std::shared_ptr<const AudioClip> MakeBoing();
    std::shared_ptr<const AudioClip> MakeThud();
    static std::shared_ptr<const AudioClip> MakeTone(std::string name, double len,
                                                     std::vector<float> freqs, float decay,
                                                     float gain = 1.0f);
    static std::shared_ptr<const AudioClip> MakeSweep(std::string name, double len, float f0,
                                                      float f1, float decay);
    std::shared_ptr<const AudioClip> MakeLand();
    static std::shared_ptr<const AudioClip> MakeFanfare();

    std::mt19937 rng{1};
    std::array<Ref<AudioSource>, SourceCount> sources;
    // Unsigned so that it wraps cleanly; 2^32 is a multiple of the pool size.
    uint32_t next = 0;
    bool updated = false;
    std::shared_ptr<const AudioClip> boing, thud, ding, click, jump, grab, fanfare, land;
};

}  // namespace tw
