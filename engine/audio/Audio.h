#pragma once
// The sound output: an SDL audio device whose callback runs the Mixer. Without a usable sound
// card the game runs silent on SDL's dummy driver (sources still play and finish in real
// time); a headless run opens no device at all and no source ever advances.
#include <string>

namespace tw {

class Audio {
public:
    enum class Output {
        None,    // not initialised, headless, or even the dummy driver failed
        Device,  // a real driver (or SDL_AUDIODRIVER's choice, such as "disk")
        Dummy,   // SDL's dummy driver: mixing runs, nothing is heard
    };

    static constexpr int Frequency = 44100;
    /// Frames per callback: about 12 ms of latency.
    static constexpr int BufferFrames = 512;

    /// Opens the default device for float stereo at 44100 Hz; when that fails, the dummy
    /// driver. Never reports anything to the player. Calling it again while open changes
    /// nothing.
    static Output Init(bool headless);
    /// Closes the device (after its callback has returned) and the audio subsystem.
    static void Shutdown();

    /// Stops the output while the game is out of sight (a hidden browser page): the device's
    /// callback stops and, in the browser, the page's audio context is suspended, so nothing
    /// plays on and the phone's audio hardware can rest. Resume starts both again.
    static void Suspend();
    static void Resume();
    static bool Suspended() { return suspended; }

    static Output Current() { return output; }
    /// SDL's driver name while open, else empty.
    static std::string Driver();
    static int Channels() { return channels; }

private:
    static bool Open();

    static inline Output output = Output::None;
    static inline unsigned device = 0;
    static inline int channels = 0;
    static inline bool suspended = false;
};

}  // namespace tw
