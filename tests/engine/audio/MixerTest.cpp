// The mixer driven by hand (no device): resampling, volume, cut-off, lifetime.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/scene/Scene.h"

namespace tw {
namespace {

// A ramp with a kink, never zero, so every read position gives a distinct value.
std::vector<float> Ramp(int n) {
    std::vector<float> s(static_cast<size_t>(n));
    // Sample 96 is about 0.892 and sample 97 drops back to 0.1. That steep step shows up a wrong
    // neighbour or fraction, and the range 0.1 to 0.9 stays clear of the clamp at 1.
    for (int i = 0; i < n; ++i) s[size_t(i)] = 0.1f + 0.8f * float(i % 97) / 97.0f;
    return s;
}

// Mono output of Mix, frames long.
std::vector<float> MixMono(int frames) {
    std::vector<float> out(static_cast<size_t>(frames));
    // Consecutive calls continue where the last one ended, so a sound can be read in pieces and
    // joined.
    Mixer::Mix(out.data(), frames, 1);
    return out;
}

// Each test gets its own Scene, which holds the sources it makes. Mix is static and takes no
// source, so whatever is playing at that moment gets heard, and playback moves on just by the
// frames a test asks for.
class MixerTest : public ::testing::Test {
protected:
    // With an output open, something besides the test could pull samples and shift the positions
    // checked below. A failed assert here also keeps the test body from running.
    void SetUp() override { ASSERT_EQ(Audio::Current(), Audio::Output::None); }
    AudioSource* NewSource(std::shared_ptr<const AudioClip> clip) {
        // The scene owns the object and its source, so the returned pointer is valid until that
        // object is destroyed. The clip may be null.
        auto* s = scene.Create("Speaker")->Add<AudioSource>();
        s->SetClip(std::move(clip));
        return s;
    }
    Scene scene;
};

TEST_F(MixerTest, PitchResamplesWithLinearInterpolation) {
    const int n = 1000;
    auto clip = AudioClip::Create("ramp", Ramp(n));
    const auto& data = clip->Samples();
    struct Case {
        float pitch;
        int frames;  // ceil(n / pitch)
    };
    // A frame sounds while frame * pitch is below 1000. At pitch 1.5, frame 666 reads position 999
    // and frame 667 would read 1000.5, so 667 frames sound.
    for (Case c :
         {Case{1.0f, 1000}, Case{2.0f, 500}, Case{0.5f, 2000}, Case{1.5f, 667}, Case{0.3f, 3334}}) {
        SCOPED_TRACE(c.pitch);
        AudioSource* src = NewSource(clip);
        src->SetPitch(c.pitch);
        src->SetVolume(0.5f);
        src->Play();
        // Stopping one frame short pins the end exactly: still playing here, finished and rewound
        // to 0 after one more frame.
        std::vector<float> out = MixMono(c.frames - 1);
        EXPECT_TRUE(src->IsPlaying());
        std::vector<float> last = MixMono(1);
        EXPECT_FALSE(src->IsPlaying());
        EXPECT_EQ(src->TimeSamples(), 0.0);
        out.push_back(last[0]);
        for (int f = 0; f < c.frames; f += 7) {
            // At pitch 1.5, frame 7 reads position 10.5, halfway between samples 10 and 11.
            double pos = double(f) * double(c.pitch);
            int i = int(pos);
            double frac = pos - i;
            // Past the last sample the blend runs towards silence. Of the frames checked, this is
            // reached at frame 3332 with pitch 0.3: position 999.6 keeps 0.4 of sample 999.
            double b = i + 1 < n ? data[size_t(i + 1)] : 0.0;
            double want = 0.5 * (data[size_t(i)] + (b - data[size_t(i)]) * frac);
            ASSERT_NEAR(out[size_t(f)], want, 1e-5) << "frame " << f;
        }
        EXPECT_EQ(MixMono(16), std::vector<float>(16, 0.0f)) << "silent after the end";
        scene.DestroyImmediate(src->GetObject());
    }
}

TEST_F(MixerTest, VoicesSumIntoEveryChannelAndClamp) {
    auto a = AudioClip::Create("a", std::vector<float>(64, 0.25f));
    auto b = AudioClip::Create("b", std::vector<float>(64, 0.9f));
    AudioSource* sa = NewSource(a);
    // Two sources share one clip, and each keeps its own read position.
    AudioSource* sb = NewSource(a);
    sa->Play();
    sb->Play();
    // The buffer holds frames times channels, while Mix is given the frame count alone: 8, not 16.
    std::vector<float> stereo(2 * 8);
    Mixer::Mix(stereo.data(), 8, 2);
    for (float v : stereo) EXPECT_FLOAT_EQ(v, 0.5f);

    sb->SetClip(b);
    // SetClip stopped this source, so it has to be started again. The other one carries on from
    // frame 8 of its 64.
    sb->Play();
    Mixer::Mix(stereo.data(), 8, 2);
    for (float v : stereo) EXPECT_EQ(v, 1.0f) << "0.25 + 0.9 clamps to 1";
}

TEST_F(MixerTest, StartingANewClipCutsOffTheOldOne) {
    auto a = AudioClip::Create("a", std::vector<float>(100, 0.2f));
    auto b = AudioClip::Create("b", Ramp(50));
    AudioSource* src = NewSource(a);
    src->Play();
    MixMono(30);
    EXPECT_EQ(src->TimeSamples(), 30.0);

    src->SetClip(b);
    EXPECT_FALSE(src->IsPlaying()) << "changing the clip stops the old sound";
    src->Play();
    std::vector<float> out = MixMono(50);
    // Exact equality works because the default pitch lands on whole samples and the default volume
    // leaves them unscaled.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(out[size_t(i)], b->Samples()[size_t(i)]);
    EXPECT_FALSE(src->IsPlaying());

    // Play while playing restarts from the beginning.
    src->Play();
    MixMono(20);
    // Without the rewind the next frame would be sample 20, about 0.265, instead of sample 0,
    // which is 0.1.
    src->Play();
    EXPECT_EQ(MixMono(1)[0], b->Samples()[0]);
}

TEST_F(MixerTest, SourceOwnsItsClipAndDestroyedSourcesFallSilent) {
    auto clip = AudioClip::Create("c", std::vector<float>(100, 0.3f));
    std::weak_ptr<const AudioClip> watch = clip;
    AudioSource* src = NewSource(clip);
    src->Play();
    // This drops the test's own reference, so from here the clip lives through the source alone.
    clip.reset();
    ASSERT_FALSE(watch.expired()) << "the source keeps a playing clip alive";
    EXPECT_FLOAT_EQ(MixMono(1)[0], 0.3f);

    scene.DestroyImmediate(src->GetObject());
    // Expiry proves that neither the mixer nor anything else still holds the clip once its source
    // is gone.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(MixMono(4), std::vector<float>(4, 0.0f));
}

TEST_F(MixerTest, InactiveSourcesStopAndRefuseToPlay) {
    auto clip = AudioClip::Create("c", std::vector<float>(100, 0.3f));
    AudioSource* src = NewSource(clip);
    src->Play();
    src->GetObject()->SetActive(false);
    EXPECT_FALSE(src->IsPlaying());
    src->Play();
    EXPECT_FALSE(src->IsPlaying());
    src->GetObject()->SetActive(true);
    // The object is active again, so this checks the component's own switch apart from the
    // object's.
    src->SetEnabled(false);
    src->Play();
    EXPECT_FALSE(src->IsPlaying());

    AudioSource* empty = NewSource(nullptr);
    empty->Play();
    EXPECT_FALSE(empty->IsPlaying()) << "no clip, nothing to play";
}

TEST_F(MixerTest, BadValuesBecomeSafeOnes) {
    // A NaN left in the samples would turn every sum it enters into NaN, so non-finite samples
    // become silence when the clip is created.
    auto clip = AudioClip::Create("bad", {NAN, INFINITY, 0.5f, -INFINITY});
    EXPECT_EQ(clip->Samples(), (std::vector<float>{0, 0, 0.5f, 0}));

    AudioSource* src = NewSource(clip);
    struct Case {
        float in, volume, pitch;
    };
    // One input feeds both setters, which differ: NaN gives volume 0 but pitch 1, and 7 is cut to
    // 1 as a volume but kept as a pitch.
    for (Case c : {Case{NAN, 0.0f, 1.0f}, Case{-3.0f, 0.0f, AudioSource::MinPitch},
                   Case{7.0f, 1.0f, 7.0f}, Case{1e9f, 1.0f, AudioSource::MaxPitch}}) {
        src->SetVolume(c.in);
        src->SetPitch(c.in);
        EXPECT_EQ(src->Volume(), c.volume) << c.in;
        EXPECT_EQ(src->Pitch(), c.pitch) << c.in;
    }
    // The smallest pitch still ends: an empty clip ends at once, a long one eventually.
    auto none = AudioClip::Create("none", {});
    src->SetClip(none);
    src->Play();
    MixMono(1);
    EXPECT_FALSE(src->IsPlaying());
}

}  // namespace
}  // namespace tw
