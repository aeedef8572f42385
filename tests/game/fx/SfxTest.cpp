// The synthesised clips against their formulas, and the pool of sources the calls play on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Mixer.h"
#include "engine/scene/Scene.h"
#include "game/fx/Sfx.h"
#include "game/progress/SaveData.h"
#include "tests/support/TempDataDir.h"

namespace tw {
namespace {

constexpr double Pi2 = 2 * std::numbers::pi;
constexpr double Rate = 44100;

double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// Reference clips in double precision, straight from the formulas. Noise terms are left out:
// they are checked separately.
std::vector<double> RefBoing(size_t n) {
    std::vector<double> s(n);
    // The pitch changes from sample to sample, so the phase is summed step by step instead of
    // being computed from t. The step is added before the sample is taken: sample 0 already stands
    // one step in.
    double phi = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / Rate;
        double f = 110 + 330 * (1 - std::exp(-9 * t)) + 25 * std::sin(Pi2 * 16 * t);
        phi += Pi2 * f / Rate;
        // The attack factor 300·t is zero at the start and reaches 1 after 1/300 s, which is 147
        // samples; from there the exponential alone sets the loudness.
        s[i] = std::exp(-7 * t) * std::min(1.0, 300 * t) *
               (0.7 * std::sin(phi) + 0.2 * std::sin(2 * phi)) * 0.8;
    }
    return s;
}
// The frequencies are fixed, so the phase comes straight from t. Partial j is divided by j + 1:
// with {1046, 1568} the second tone has half the strength of the first. The attack reaches 1 after
// 2 ms, about 88 samples.
std::vector<double> RefTone(size_t n, std::vector<double> freqs, double decay, double gain = 1) {
    std::vector<double> s(n);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / Rate, sum = 0;
        for (size_t j = 0; j < freqs.size(); ++j) sum += std::sin(Pi2 * freqs[j] * t) / (j + 1.0);
        s[i] = gain * std::min(1.0, 500 * t) * std::exp(-decay * t) * sum * 0.6;
    }
    return s;
}
std::vector<double> RefSweep(size_t n, double len, double f0, double f1, double decay) {
    std::vector<double> s(n);
    double phi = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / Rate;
        // The glide is linear and holds f1 once t passes len. For the jump, 280 to 620 Hz over
        // 0.16 s, the pitch at 0.08 s is 450 Hz.
        phi += Pi2 * (f0 + (f1 - f0) * Clamp01(t / len)) / Rate;
        s[i] = std::exp(-decay * t) * std::sin(phi) * 0.6;
    }
    return s;
}
std::vector<double> RefFanfare(size_t n) {
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    std::vector<double> s(n);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / Rate;
        // Whole-number division puts the note change on an exact sample: 5732 / 5733 is note 0 and
        // 5733 / 5733 is note 1, where a floating-point t / 0.13 could round to either side. The
        // cap at 3 lets the last note run to the end.
        size_t k = std::min<size_t>(i / (13 * 441), 3);  // 0.13 s is 13 × 441 samples
        // The envelope restarts with tau at each note while the sines run on the clip's own t, so
        // a note begins at zero loudness whatever its phase. The last one decays at 3 instead of 9
        // and rings longer.
        double tau = t - 0.13 * double(k), d = k == 3 ? 3 : 9, w = Pi2 * notes[k];
        s[i] = std::exp(-d * tau) * std::min(1.0, 400 * tau) *
               (std::sin(w * t) + 0.3 * std::sin(3 * w * t)) * 0.45;
    }
    return s;
}
// The deterministic part of the thud (its falling tone) and of the land (its 90 Hz knock).
std::vector<double> RefThudTone(size_t n) {
    std::vector<double> s(n);
    double phi = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / Rate;
        phi += Pi2 * (75 - 37 * Clamp01(t / 0.35)) / Rate;
        s[i] = Sfx::ThudGain * std::exp(-13 * t) * 0.8 * std::sin(phi);
    }
    return s;
}
std::vector<double> RefLandKnock(size_t n) {
    std::vector<double> s(n);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / Rate;
        s[i] = 0.5 * std::exp(-25 * t) * std::sin(Pi2 * 90 * t);
    }
    return s;
}

class SfxTest : public DataDirTest {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running: with a real output the mixer
        // could also be moved on from elsewhere, and the exact sample positions checked below
        // would not hold.
        ASSERT_EQ(Audio::Current(), Audio::Output::None) << "the tests advance the mixer by hand";
        root = scene.Create("Tumblewick");
        sfx = root->Add<Sfx>();
    }

    const AudioClip& ClipNamed(const std::string& name) {
        for (auto& c : sfx->Clips())
            if (c->Name() == name) return *c;
        throw std::runtime_error("no clip " + name);
    }
    // Moves playback on by this many frames and throws the mixed sound away. The buffer holds two
    // floats per frame, one for each channel asked of Mix.
    static void Advance(int frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        Mixer::Mix(out.data(), frames, 2);
    }

    Scene scene;
    Object* root = nullptr;
    Sfx* sfx = nullptr;
};

TEST_F(SfxTest, BuildsEightClipsOfTheirLengthsInOrder) {
    struct Case {
        const char* name;
        long ms;
    };
    const Case cases[] = {{"boing", 450}, {"thud", 350}, {"ding", 700}, {"click", 50},
                          {"jump", 160},  {"grab", 300}, {"land", 150}, {"fanfare", 890}};
    auto clips = sfx->Clips();
    ASSERT_EQ(clips.size(), 8u);
    size_t total = 0;
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(clips[i]);
        EXPECT_EQ(clips[i]->Name(), cases[i].name);
        // floor(len × 44100) in whole numbers: ms × 441 / 10.
        size_t n = size_t(std::max(1L, cases[i].ms * 441 / 10));
        EXPECT_EQ(clips[i]->Length(), n);
        total += clips[i]->Length();
        for (float v : clips[i]->Samples()) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 2);
    }
    // The sum of the lengths in table order: 19845 + 15435 + 30870 + 2205 + 7056 + 13230 + 6615 +
    // 39249.
    EXPECT_EQ(total, 134505u);
    EXPECT_NEAR(double(total) / Rate, 3.05, 0.001);
}

TEST_F(SfxTest, ToneClipsFollowTheirFormulas) {
    struct Case {
        const char* name;
        std::function<std::vector<double>(size_t)> ref;
    };
    const Case cases[] = {
        {"boing", RefBoing},
        {"ding",
         [](size_t n) {
             return RefTone(n, {1046, 1568}, 4.5);
         }},
        {"click", [](size_t n) { return RefTone(n, {900}, 80); }},
        {"jump", [](size_t n) { return RefSweep(n, 0.16, 280, 620, 18); }},
        {"grab",
         [](size_t n) {
             return RefTone(n, {520, 1310, 2100}, 16, Sfx::GrabGain);
         }},
        {"fanfare", RefFanfare},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioClip& clip = ClipNamed(c.name);
        const auto& got = clip.Samples();
        std::vector<double> want = c.ref(got.size());
        // The first samples (the attack), a few along the way, and the last.
        for (size_t i : {size_t(0), size_t(1), size_t(2), size_t(37), got.size() / 3,
                         got.size() / 2, got.size() - 1})
            EXPECT_NEAR(got[i], want[i], 1e-4) << "sample " << i;
        // Everywhere, within what single-precision sines of large phases allow.
        double worst = 0, peak = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            worst = std::max(worst, std::fabs(got[i] - want[i]));
            peak = std::max(peak, std::fabs(want[i]));
        }
        EXPECT_LT(worst, 1e-3);
        EXPECT_GT(peak, 0.2) << "the reference itself is not silent";
    }
}

// The thud and the land carry low-passed noise n ← n + (u − n)·k with u uniform in [−1, 1).
// Peeling off the tone leaves n; each step of n gives back the u that was drawn.
TEST_F(SfxTest, NoiseClipsAreToneplusLowPassedUniformNoise) {
    struct Case {
        const char* name;
        std::vector<double> (*tone)(size_t);
        double noiseGain, noiseDecay, k;
    };
    for (Case c : {Case{"thud", RefThudTone, 1.6 * Sfx::ThudGain, 13, 0.08},
                   Case{"land", RefLandKnock, 1.5, 30, 0.15}}) {
        SCOPED_TRACE(c.name);
        const auto& got = ClipNamed(c.name).Samples();
        std::vector<double> tone = c.tone(got.size());
        // The filter is taken to start at rest, n = 0. lo and hi start at the opposite ends of the
        // range so that real draws replace them.
        double prev = 0, sum = 0, sumSq = 0, lo = 1, hi = -1;
        // Far into the tail the float samples no longer resolve the noise well enough.
        const size_t count = std::min<size_t>(got.size(), 4000);
        for (size_t i = 0; i < count; ++i) {
            double t = double(i) / Rate;
            double n = (got[i] - tone[i]) / (c.noiseGain * std::exp(-c.noiseDecay * t));
            // The filter step solved for u: with k = 0.08, a move of n from 0 to 0.04 means u =
            // 0.04 / 0.08 = 0.5. Dividing by k also magnifies rounding errors, 12.5 times for the
            // thud, which the slack of 0.001 below absorbs.
            double u = prev + (n - prev) / c.k;
            ASSERT_GE(u, -1.001) << "sample " << i;
            ASSERT_LT(u, 1.001) << "sample " << i;
            sum += u;
            sumSq += u * u;
            lo = std::min(lo, u);
            hi = std::max(hi, u);
            prev = n;
        }
        // A uniform draw on [−1, 1) has mean 0 and mean square 1/3. Over 4000 independent draws
        // the standard errors are about 0.009 and 0.005, so both bounds leave some six of them and
        // still reject noise that is lopsided or of the wrong strength.
        EXPECT_NEAR(sum / count, 0.0, 0.06);
        EXPECT_NEAR(sumSq / count, 1.0 / 3.0, 0.03);
        // The draws must reach both ends of the range: 4000 independent ones miss the lowest 0.5 %
        // with a chance of only about e^−20.
        EXPECT_LT(lo, -0.99);
        EXPECT_GT(hi, 0.99);
    }
}

// A sample past ±1 clips in the output: every clip stays within full scale, and the loud ones
// still reach close to it.
TEST_F(SfxTest, EveryClipStaysWithinFullScale) {
    for (auto& c : sfx->Clips()) {
        SCOPED_TRACE(c->Name());
        float peak = 0;
        for (float v : c->Samples()) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, 1.0f);
        if (c->Name() == "thud" || c->Name() == "grab") {
            EXPECT_GT(peak, 0.9f);
        }
    }
}

TEST_F(SfxTest, EveryCreationSynthesisesTheSameClips) {
    Scene other;
    Sfx* again = other.Create("Tumblewick")->Add<Sfx>();
    auto a = sfx->Clips(), b = again->Clips();
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i]->Samples(), b[i]->Samples()) << a[i]->Name();
    // Two silent clips would be equal as well; comparing with as many zeros rules that out for the
    // thud.
    EXPECT_NE(ClipNamed("thud").Samples(), std::vector<float>(ClipNamed("thud").Length()));
}

// The synthesis waits for the second frame, so that the first one shows sooner; a sound asked
// for before then builds the clips itself. Either way the clips and the jitter of the calls
// are the ones an early synthesis gives.
TEST_F(SfxTest, ClipsAreSynthesisedAfterTheFirstFrameOrByTheFirstSound) {
    // Plays three jittered calls and reads the pitches they drew. Sources 0 to 2 belong to these
    // calls only while the Sfx has played nothing else, so use it once per instance.
    auto pitches = [](Sfx& s) {
        std::vector<float> p;
        s.Boing(10);
        s.Thud();
        s.Land();
        for (int i = 0; i < 3; ++i) p.push_back(s.Source(i)->Pitch());
        return p;
    };
    EXPECT_FALSE(sfx->Synthesised()) << "nothing is built as the game starts";
    scene.RunUpdate();
    EXPECT_FALSE(sfx->Synthesised()) << "nor for the first frame";
    scene.RunUpdate();
    EXPECT_TRUE(sfx->Synthesised());
    const std::vector<float> afterFrames = pitches(*sfx);

    Scene other;
    Sfx* early = other.Create("Tumblewick")->Add<Sfx>();
    ASSERT_FALSE(early->Synthesised());
    EXPECT_EQ(pitches(*early), afterFrames) << "built by the first sound";
    EXPECT_TRUE(early->Synthesised());
    auto a = sfx->Clips(), b = early->Clips();
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i]->Samples(), b[i]->Samples()) << a[i]->Name();
}

TEST_F(SfxTest, LivesOnTheRootWithEightQuietSources) {
    EXPECT_EQ(Sfx::I, sfx);
    auto sources = root->GetAll<AudioSource>();
    ASSERT_EQ(sources.size(), size_t(Sfx::SourceCount));
    for (int i = 0; i < Sfx::SourceCount; ++i) {
        EXPECT_EQ(sfx->Source(i), sources[size_t(i)]);
        EXPECT_FALSE(sources[size_t(i)]->IsPlaying());
    }
    EXPECT_EQ(sfx->Next(), 0u);
    // Destroying the root must clear the global pointer, or calls through it would reach a dead
    // object. From here on root and sfx dangle.
    scene.DestroyImmediate(root);
    EXPECT_EQ(Sfx::I, nullptr);
}

// One call and what it should leave on its source. The jitter is relative to the pitch: the thud's
// 0.06 around 1.0 allows 0.94 to 1.06.
struct Call {
    const char* what;
    std::function<void(Sfx&)> play;
    const char* clip;
    float volume;
    float pitch;   // the pitch, or 1 when jittered
    float jitter;  // the half-width of the jitter, 0 for a fixed pitch
};

// The order counts: entry i is expected on source i, and the sources are checked against entries 1
// to 7 again after the ninth call.
const Call Calls[] = {
    {"Boing(10)", [](Sfx& s) { s.Boing(10); }, "boing", 0.8f, 1.0f, 0.04f},
    {"Thud", [](Sfx& s) { s.Thud(); }, "thud", 1.0f, 1.0f, 0.06f},
    {"Ding(1.3)", [](Sfx& s) { s.Ding(1.3f); }, "ding", 0.6f, 1.3f, 0},
    {"Click", [](Sfx& s) { s.Click(); }, "click", 0.5f, 1.0f, 0.05f},
    {"Jump", [](Sfx& s) { s.Jump(); }, "jump", 0.45f, 1.0f, 0.08f},
    {"Grab", [](Sfx& s) { s.Grab(); }, "grab", 0.5f, 1.0f, 0.05f},
    {"Land", [](Sfx& s) { s.Land(); }, "land", 0.8f, 1.0f, 0.08f},
    {"Fanfare", [](Sfx& s) { s.Fanfare(); }, "fanfare", 0.7f, 1.0f, 0},
};

TEST_F(SfxTest, CallsTakeTheSourcesInTurnAndTheNinthCutsOffTheFirst) {
    for (int i = 0; i < 8; ++i) {
        const Call& c = Calls[i];
        SCOPED_TRACE(c.what);
        c.play(*sfx);
        // Next counts the calls and does not wrap at the size of the pool; the ninth call makes it
        // 9 and lands on source 0.
        EXPECT_EQ(sfx->Next(), uint32_t(i + 1));
        AudioSource* src = sfx->Source(i);
        ASSERT_TRUE(src->Clip());
        EXPECT_EQ(src->Clip()->Name(), c.clip);
        EXPECT_TRUE(src->IsPlaying());
        EXPECT_FLOAT_EQ(src->Volume(), c.volume);
        EXPECT_NEAR(src->Pitch(), c.pitch, c.pitch * c.jitter + 1e-6);
    }
    // Without this step the position 0 checked after the ninth call would prove nothing. 100
    // frames are far fewer than the shortest clip's 2205 samples.
    Advance(100);  // every sound is under way
    EXPECT_GT(sfx->Source(0)->TimeSamples(), 0.0);

    sfx->Click();
    EXPECT_EQ(sfx->Next(), 9u);
    AudioSource* first = sfx->Source(0);
    EXPECT_EQ(first->Clip()->Name(), "click");
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_EQ(first->TimeSamples(), 0.0) << "the boing was cut off, the click starts afresh";
    for (int i = 1; i < 8; ++i) EXPECT_EQ(sfx->Source(i)->Clip()->Name(), Calls[i].clip);
}

TEST_F(SfxTest, SoundOffPlaysNothingAndKeepsThePool) {
    SaveData::SetSound(false);
    for (const Call& c : Calls) c.play(*sfx);
    sfx->Play(sfx->Clips()[0], 1, 1);
    EXPECT_EQ(sfx->Next(), 0u);
    for (int i = 0; i < Sfx::SourceCount; ++i) {
        EXPECT_FALSE(sfx->Source(i)->IsPlaying());
        EXPECT_FALSE(sfx->Source(i)->Clip());
    }

    SaveData::SetSound(true);
    sfx->Play(nullptr, 1, 1);
    EXPECT_EQ(sfx->Next(), 0u) << "a missing clip plays nothing either";
    // Had the muted calls or the null clip moved the counter, this thud would land on a later
    // source.
    sfx->Thud();
    EXPECT_EQ(sfx->Next(), 1u);
    EXPECT_TRUE(sfx->Source(0)->IsPlaying());
}

TEST_F(SfxTest, BoingPitchRisesWithSpeedWithinItsBounds) {
    struct Case {
        float speed, base;
    };
    // The expected bases fit 0.75 + 0.025 × speed held between 0.75 and 1.35: speed 10 gives 1.0
    // and 24 just reaches the upper bound, while −5 and 200 lie beyond the ends.
    for (Case c : {Case{-5, 0.75f}, Case{0, 0.75f}, Case{10, 1.0f}, Case{24, 1.35f},
                   Case{30, 1.35f}, Case{200, 1.35f}}) {
        SCOPED_TRACE(c.speed);
        float lo = 10, hi = 0;
        for (int i = 0; i < 64; ++i) {
            sfx->Boing(c.speed);
            // Next has already moved past the call just made, so its source comes from Next − 1;
            // 64 calls go round the pool eight times.
            float p = sfx->Source(int((sfx->Next() - 1) % Sfx::SourceCount))->Pitch();
            lo = std::min(lo, p);
            hi = std::max(hi, p);
        }
        EXPECT_GE(lo, c.base * 0.96f - 1e-5f);
        EXPECT_LE(hi, c.base * 1.04f + 1e-5f);
        EXPECT_GT(hi - lo, c.base * 0.05f) << "the jitter spreads the pitch";
    }
}

TEST_F(SfxTest, DingAtPitchTwoEndsInHalfItsLength) {
    sfx->Ding(2.0f);
    AudioSource* src = sfx->Source(0);
    // At pitch 2 an output frame uses up two samples, with the count rounded up for an odd length:
    // the ding's 30870 samples give 15435 frames. One frame short it still plays, and the next one
    // ends it.
    const int half = int((ClipNamed("ding").Length() + 1) / 2);
    Advance(half - 1);
    EXPECT_TRUE(src->IsPlaying());
    Advance(1);
    EXPECT_FALSE(src->IsPlaying());
}

}  // namespace
}  // namespace tw
