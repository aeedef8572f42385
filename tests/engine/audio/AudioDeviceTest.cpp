// The output device through SDL's own drivers: real output via the disk driver, the silent
// fallback, headless runs, and sources torn down while the callback thread mixes them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Scene.h"

namespace tw {
namespace {

// Sets environment variables for one test and puts the old values back.
class Env {
public:
    // Copies the old value into a string before changing it, since setenv may invalidate the
    // pointer getenv returned. A null value removes the variable.
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Undoes the changes newest first. A name set twice has two entries, and the older one, put
    // back last, holds the value from before the test.
    ~Env() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
    }

private:
    // An empty optional means the variable was not set at all, which is not the same as set to an
    // empty string.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// Polls every 2 ms on the steady clock, so a change of the system time cannot stretch or cut the
// wait. Returns false if the source still plays after the given seconds.
bool WaitUntilStopped(const AudioSource& s, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (s.IsPlaying()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A sine of about 100 samples a period, raised by 0.25. The first sample is therefore 0.25 and not
// zero, which lets the disk test find where the clip begins. The mean square is 0.25² + 0.5²/2 =
// 0.1875.
std::vector<float> Tone(int n) {
    std::vector<float> s;
    for (int i = 0; i < n; ++i) s.push_back(0.25f + 0.5f * std::sin(float(i) * 0.0627f));
    return s;
}

class AudioDeviceTest : public ::testing::Test {
protected:
    // Runs before the env member is destroyed, so the device closes while the test's variables are
    // still in place.
    void TearDown() override { Audio::Shutdown(); }
    Env env;
};

TEST_F(AudioDeviceTest, DiskDriverWritesTheMixedClipThenSilence) {
    const std::string file = std::string(TW_BINARY_DIR) + "/audio_disk_output.raw";
    // Output left by an earlier run must not pass for this one's.
    std::remove(file.c_str());
    env.Set("SDL_AUDIODRIVER", "disk");
    env.Set("SDL_DISKAUDIOFILE", file.c_str());
    env.Set("SDL_DISKAUDIODELAY", "2");  // a 12 ms buffer every 2 ms: six times real time
    ASSERT_EQ(Audio::Init(false), Audio::Output::Device);
    ASSERT_EQ(Audio::Driver(), "disk");
    ASSERT_EQ(Audio::Channels(), 2);

    const int n = 6000;
    auto clip = AudioClip::Create("tone", Tone(n));
    {
        Scene scene;
        auto* src = scene.Create("Speaker")->Add<AudioSource>();
        src->SetClip(clip);
        src->Play();
        ASSERT_TRUE(WaitUntilStopped(*src, 5.0));
        std::this_thread::sleep_for(std::chrono::milliseconds(40));  // some buffers of silence
    }
    // Closes the device, and with it the file, before the file is read back. TearDown's second
    // Shutdown then finds nothing open.
    Audio::Shutdown();

    std::ifstream in(file, std::ios::binary);
    std::vector<float> out;
    float v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) out.push_back(v);
    // Samples are interleaved left and right, so a whole number of frames is an even number of
    // floats.
    ASSERT_EQ(out.size() % 2, 0u);
    // Buffers written before Play took effect are zeros; the clip starts at the first sample that
    // is not.
    size_t start = 0;
    while (start < out.size() && out[start] == 0.0f) ++start;
    ASSERT_EQ(start % 2, 0u) << "both channels start together";
    const size_t frames = (out.size() - start) / 2;
    // Guarantees that the silence loop at the end has more than one buffer to look at.
    ASSERT_GT(frames, size_t(n) + Audio::BufferFrames) << "the clip and a buffer of silence";

    double energy = 0;
    // Exact comparison: at default volume and pitch the mixer must pass clip sample i unchanged to
    // both channels of frame i.
    for (int i = 0; i < n; ++i) {
        float l = out[start + 2 * size_t(i)], r = out[start + 2 * size_t(i) + 1];
        ASSERT_EQ(l, clip->Samples()[size_t(i)]) << "frame " << i;
        ASSERT_EQ(r, l);
        energy += double(l) * l;
    }
    // The tone's mean square is near 0.19, so this fails if silence was compared with silence.
    EXPECT_GT(energy / n, 0.1);
    for (size_t i = start + 2 * size_t(n); i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << "silence after the end, sample " << i;
    std::remove(file.c_str());
}

TEST_F(AudioDeviceTest, FallsBackToTheSilentDummyDriver) {
    struct Case {
        const char* driver;
        const char* device;
    };
    // A sound card that is not there (ALSA fails to open it), and a driver SDL lacks.
    for (Case c : {Case{"alsa", "hw:97,0"}, Case{"no-such-driver", nullptr}}) {
        SCOPED_TRACE(c.driver);
        // Lives for one case, so the next case starts from the original environment.
        Env local;
        local.Set("SDL_AUDIODRIVER", c.driver);
        // The second case passes null, which unsets AUDIODEV rather than leaving a device name
        // from outside in force.
        local.Set("AUDIODEV", c.device);
        EXPECT_EQ(Audio::Init(false), Audio::Output::Dummy);
        EXPECT_EQ(Audio::Driver(), "dummy");

        // Mixing runs on the dummy device: a clip plays out in about its own length.
        Scene scene;
        auto* src = scene.Create("Speaker")->Add<AudioSource>();
        src->SetClip(AudioClip::Create("blip", Tone(2205)));  // 50 ms
        src->Play();
        EXPECT_TRUE(WaitUntilStopped(*src, 2.0));
        // The scene is still alive here: its source outlives the device and is destroyed after it.
        Audio::Shutdown();
        EXPECT_EQ(Audio::Current(), Audio::Output::None);
        EXPECT_EQ(SDL_GetCurrentAudioDriver(), nullptr);
    }
}

TEST_F(AudioDeviceTest, HeadlessOpensNothingAndSourcesHoldStill) {
    // A driver that would open is named on purpose, so that None can only come from the headless
    // argument.
    env.Set("SDL_AUDIODRIVER", "dummy");
    EXPECT_EQ(Audio::Init(true), Audio::Output::None);
    EXPECT_EQ(SDL_GetCurrentAudioDriver(), nullptr);
    EXPECT_EQ(Audio::Driver(), "");

    Scene scene;
    auto* src = scene.Create("Speaker")->Add<AudioSource>();
    src->SetClip(AudioClip::Create("blip", Tone(441)));
    src->Play();
    // Three times the clip's 10 ms: with anything mixing, it would have ended by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_EQ(src->TimeSamples(), 0.0);
}

TEST_F(AudioDeviceTest, SuspendedOutputHoldsSourcesUntilResumed) {
    env.Set("SDL_AUDIODRIVER", "dummy");
    ASSERT_EQ(Audio::Init(false), Audio::Output::Dummy);
    Audio::Suspend();
    Audio::Suspend();  // twice is once: one Resume starts it again
    EXPECT_TRUE(Audio::Suspended());

    Scene scene;
    auto* src = scene.Create("Speaker")->Add<AudioSource>();
    src->SetClip(AudioClip::Create("blip", Tone(441)));  // 10 ms
    src->Play();
    // Suspended before the clip began: no callback mixes it, however long it waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_EQ(src->TimeSamples(), 0.0) << "a suspended output mixed on";

    Audio::Resume();
    EXPECT_FALSE(Audio::Suspended());
    EXPECT_TRUE(WaitUntilStopped(*src, 2.0)) << "the clip did not play out after Resume";
    // A new device starts unsuspended.
    Audio::Shutdown();
    EXPECT_FALSE(Audio::Suspended());
}

TEST_F(AudioDeviceTest, InitTwiceKeepsTheOpenDevice) {
    env.Set("SDL_AUDIODRIVER", "dummy");
    ASSERT_EQ(Audio::Init(false), Audio::Output::Dummy);
    EXPECT_EQ(Audio::Init(false), Audio::Output::Dummy);
    // Asking for headless while a device is open does not close it either.
    EXPECT_EQ(Audio::Init(true), Audio::Output::Dummy);
    Audio::Shutdown();
    Audio::Shutdown();
    EXPECT_EQ(Audio::Current(), Audio::Output::None);
}

// Beyond Init's result nothing is asserted: a failure shows as a crash, a hang or a sanitizer
// report.
TEST_F(AudioDeviceTest, TearingDownWhileTheCallbackMixes) {
    env.Set("SDL_AUDIODRIVER", "dummy");
    ASSERT_EQ(Audio::Init(false), Audio::Output::Dummy);
    // Scenes, sources and clips die in every order while voices are mid-clip.
    for (int round = 0; round < 40; ++round) {
        auto clip = AudioClip::Create("long", Tone(44100));
        auto scene = std::make_unique<Scene>();
        std::vector<AudioSource*> sources;
        for (int i = 0; i < 8; ++i) {
            auto* s = scene->Create("Speaker")->Add<AudioSource>();
            // Odd sources share one clip; each even source gets its own, to which the test keeps
            // no reference.
            s->SetClip(i % 2 ? clip : AudioClip::Create("own", Tone(22050)));
            s->SetPitch(0.5f + 0.25f * float(i));
            s->Play();
            sources.push_back(s);
        }
        // Drops the test's own reference while the odd sources are playing the clip.
        clip.reset();
        // Waits 0 to 1200 µs, so the teardown falls at different points of the callback's cycle.
        std::this_thread::sleep_for(std::chrono::microseconds(300 * (round % 5)));
        sources[0]->SetClip(AudioClip::Create("swap", Tone(100)));
        sources[0]->Play();
        // Destroys one source on its own; sources[1] dangles from here on.
        scene->DestroyImmediate(sources[1]->GetObject());
        // Rounds 0, 3, 6 and so on close the device before the scene dies. In the others the scene
        // dies with the callback still running.
        if (round % 3 == 0) {
            Audio::Shutdown();
            scene.reset();
            ASSERT_EQ(Audio::Init(false), Audio::Output::Dummy);
        } else {
            scene.reset();
        }
    }
}

}  // namespace
}  // namespace tw
