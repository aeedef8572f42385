#include "game/fx/Sfx.h"

#include "game/progress/SaveData.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/scene/Math.h"
#include "engine/scene/Object.h"

namespace tw {

namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;

// Sample time in seconds.
float T(size_t i) {
    return float(i) / float(Sfx::SR);
}

// The oscillator phase: advanced by 2π·f/SR before each sample, held in double so long clips
// keep their pitch; its sine is taken in single precision.
struct Phase {
    double phi = 0;
    float Advance(float f) {
        // Adding up the phase keeps the wave continuous while f changes; sin(2π·f·t) with a moving
        // f would give a wrong pitch.
        phi += TwoPi * double(f) / Sfx::SR;
        return float(phi);
    }
};

}  // namespace

Sfx::~Sfx() {
    // Only the registered instance clears the pointer, so an older one that dies late does not
    // erase its successor. OnDestroy does the same for the engine's own teardown.
    if (I == this) I = nullptr;
}

void Sfx::Awake() {
    I = this;
    for (auto& s : sources) s = GetObject()->Add<AudioSource>();
}

void Sfx::Update() {
    // After the first frame: the synthesis is no part of the wait for it.
    if (updated) Build();
    updated = true;
}

void Sfx::Build() {
    if (boing) return;
    // The order of the builders fixes which noise each clip draws from rng, and every clip is
    // built before the first jitter draws from it, so the sounds do not depend on when.
    boing = MakeBoing();
    thud = MakeThud();
    ding = MakeTone("ding", 0.7, {1046, 1568}, 4.5f);
    click = MakeTone("click", 0.05, {900}, 80);
    jump = MakeSweep("jump", 0.16, 280, 620, 18);
    grab = MakeTone("grab", 0.3, {520, 1310, 2100}, 16, GrabGain);
    land = MakeLand();
    fanfare = MakeFanfare();
}

void Sfx::OnDestroy() {
    if (I == this) I = nullptr;
}

std::vector<std::shared_ptr<const AudioClip>> Sfx::Clips() {
    Build();
    return {boing, thud, ding, click, jump, grab, land, fanfare};
}

bool Sfx::SoundOn() {
    return SaveData::Sound();
}

void Sfx::Play(const std::shared_ptr<const AudioClip>& clip, float vol, float pitch) {
    if (!SoundOn() || !clip) return;
    AudioSource* src = sources[next % SourceCount].Get();
    // Moves on even if the source is gone, so one destroyed source loses its own turn and does not
    // block the pool.
    ++next;
    if (!src) return;
    src->SetPitch(pitch);
    src->SetVolume(vol);
    src->SetClip(clip);
    src->Play();
}

void Sfx::Boing(float speed) {
    Build();
    Play(boing, 0.8f, std::clamp(0.75f + 0.025f * speed, 0.75f, 1.35f) * Jitter(0.04f));
}
void Sfx::Thud() {
    Build();
    Play(thud, 1.0f, Jitter(0.06f));
}
void Sfx::Ding(float pitch) {
    Build();
    Play(ding, 0.6f, pitch);
}
void Sfx::Click() {
    Build();
    Play(click, 0.5f, Jitter(0.05f));
}
void Sfx::Jump() {
    Build();
    Play(jump, 0.45f, Jitter(0.08f));
}
void Sfx::Grab() {
    Build();
    Play(grab, 0.5f, Jitter(0.05f));
}
void Sfx::Land() {
    Build();
    Play(land, 0.8f, Jitter(0.08f));
}
void Sfx::Fanfare() {
    Build();
    Play(fanfare, 0.7f, 1.0f);
}

float Sfx::Random() {
    // The top 24 bits: exactly representable, and never 1.
    return float(rng() >> 8) * (1.0f / 16777216.0f);
}

float Sfx::Jitter(float a) {
    // With a = 0.04 the factor runs from 0.96 up to just under 1.04.
    return 1.0f + a * (2.0f * Random() - 1.0f);
}

std::vector<float> Sfx::Buf(double len) {
    // Lengths are decimal seconds: the small bias keeps 0.35 s × 44100 from flooring to
    // one sample short through binary rounding.
    int n = int(std::floor(len * SR + 1e-6));
    // Even a zero length yields one sample, so no clip is empty.
    return std::vector<float>(size_t(std::max(1, n)));
}

std::shared_ptr<const AudioClip> Sfx::Clip(std::string name, std::vector<float> data) {
    return AudioClip::Create(std::move(name), std::move(data));
}

std::shared_ptr<const AudioClip> Sfx::MakeBoing() {
    std::vector<float> d = Buf(0.45);
    Phase ph;
    for (size_t i = 0; i < d.size(); ++i) {
        float t = T(i);
        // The pitch climbs from 110 Hz towards 440 Hz, with a wobble of 25 Hz sixteen times a
        // second.
        float f = 110 + 330 * (1 - std::exp(-9 * t)) + 25 * std::sin(float(TwoPi) * 16 * t);
        float phi = ph.Advance(f);
        float body = 0.7f * std::sin(phi) + 0.2f * std::sin(float(2 * ph.phi));
        // The 300·t ramp reaches full level after about 3.3 ms, which avoids a click at the start.
        d[i] = std::exp(-7 * t) * std::min(1.0f, 300 * t) * body * 0.8f;
    }
    return Clip("boing", std::move(d));
}

std::shared_ptr<const AudioClip> Sfx::MakeThud() {
    std::vector<float> d = Buf(0.35);
    Phase ph;
    float n = 0;
    for (size_t i = 0; i < d.size(); ++i) {
        float t = T(i);
        float phi = ph.Advance(75 - 37 * Clamp01(t / 0.35f));
        // A one-pole low-pass: n moves 8% of the way to each new noise value, which removes the
        // hiss and leaves a rumble. n must survive from sample to sample.
        n += ((2 * Random() - 1) - n) * 0.08f;
        d[i] = ThudGain * std::exp(-13 * t) * (0.8f * std::sin(phi) + 1.6f * n);
    }
    return Clip("thud", std::move(d));
}

std::shared_ptr<const AudioClip> Sfx::MakeTone(std::string name, double len,
                                               std::vector<float> freqs, float decay, float gain) {
    std::vector<float> d = Buf(len);
    for (size_t i = 0; i < d.size(); ++i) {
        float t = T(i);
        float sum = 0;
        // Each further partial is weaker: for the ding, 1046 Hz counts fully and 1568 Hz half.
        for (size_t j = 0; j < freqs.size(); ++j)
            sum += std::sin(float(TwoPi) * freqs[j] * t) / float(j + 1);
        d[i] = gain * std::min(1.0f, 500 * t) * std::exp(-decay * t) * sum * 0.6f;
    }
    return Clip(std::move(name), std::move(d));
}

std::shared_ptr<const AudioClip> Sfx::MakeSweep(std::string name, double len, float f0, float f1,
                                                float decay) {
    std::vector<float> d = Buf(len);
    Phase ph;
    for (size_t i = 0; i < d.size(); ++i) {
        float t = T(i);
        // The frequency moves in a straight line: the jump passes 450 Hz at its midpoint of 0.08
        // s.
        float phi = ph.Advance(f0 + (f1 - f0) * Clamp01(t / float(len)));
        d[i] = std::exp(-decay * t) * std::sin(phi) * 0.6f;
    }
    return Clip(std::move(name), std::move(d));
}

std::shared_ptr<const AudioClip> Sfx::MakeLand() {
    std::vector<float> d = Buf(0.15);
    float n = 0;
    for (size_t i = 0; i < d.size(); ++i) {
        float t = T(i);
        // Same filter as in MakeThud, but 0.15 follows the noise faster and so sounds brighter.
        n += ((2 * Random() - 1) - n) * 0.15f;
        d[i] = 0.5f * std::exp(-25 * t) * std::sin(float(TwoPi) * 90 * t) +
               1.5f * std::exp(-30 * t) * n;
    }
    return Clip("land", std::move(d));
}

std::shared_ptr<const AudioClip> Sfx::MakeFanfare() {
    // C5 E5 G5 C6, 0.13 s apart; the last one rings longer.
    static constexpr float Notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    // 0.13 s in whole samples, so that a note starts exactly on its sample.
    constexpr size_t NoteSamples = 5733;
    // Three notes of 0.13 s leave 0.5 s for the last one.
    std::vector<float> d = Buf(0.89);
    for (size_t i = 0; i < d.size(); ++i) {
        float t = T(i);
        // The cap holds the last note to the end of the clip; the bare quotient climbs to 6 and
        // would index past Notes.
        int k = int(std::min<size_t>(i / NoteSamples, 3));
        float tau = t - 0.13f * float(k);
        float decay = k == 3 ? 3.0f : 9.0f;
        float w = float(TwoPi) * Notes[k];
        // The envelope restarts with tau while the sine runs on t, so a note may begin mid-wave;
        // the ramp brings it in from silence.
        d[i] = std::exp(-decay * tau) * std::min(1.0f, 400 * tau) *
               (std::sin(w * t) + 0.3f * std::sin(3 * w * t)) * 0.45f;
    }
    return Clip("fanfare", std::move(d));
}

}  // namespace tw
