#include "engine/audio/Audio.h"

#include <SDL.h>

#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/audio/Mixer.h"

namespace tw {

namespace {

// SDL gives len in bytes: 4096 bytes of stereo floats are 4096 / (4 * 2) = 512 frames.
void Callback(void* user, Uint8* stream, int len) {
    const int ch = *static_cast<const int*>(user);
    Mixer::Mix(reinterpret_cast<float*>(stream), len / int(sizeof(float) * size_t(ch)), ch);
}

}  // namespace

bool Audio::Open() {
    SDL_AudioSpec want{};
    want.freq = Frequency;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = BufferFrames;
    want.callback = Callback;
    want.userdata = &channels;
    // Set before the device opens, because the callback divides by it.
    channels = want.channels;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware wants, so the callback
    // always sees float stereo at 44100 Hz.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) return false;
    device = id;
    SDL_PauseAudioDevice(id, 0);
    return true;
}

Audio::Output Audio::Init(bool headless) {
    if (output != Output::None || headless) return output;
    if (SDL_AudioInit(nullptr) == 0 && Open()) {
        const char* name = SDL_GetCurrentAudioDriver();
        // The first attempt can also land on the dummy driver, when the environment selects it.
        output = name && std::strcmp(name, "dummy") == 0 ? Output::Dummy : Output::Device;
        return output;
    }
    // No sound card (typically ALSA cannot open "default"): run silent.
    SDL_AudioQuit();
    if (SDL_AudioInit("dummy") == 0 && Open()) {
        output = Output::Dummy;
        return output;
    }
    SDL_AudioQuit();
    channels = 0;
    return output;
}

void Audio::Shutdown() {
    if (device != 0) SDL_CloseAudioDevice(device);
    device = 0;
    channels = 0;
    suspended = false;
    if (output != Output::None) SDL_AudioQuit();
    output = Output::None;
}

void Audio::Suspend() {
    if (suspended) return;
    suspended = true;
    if (device != 0) SDL_PauseAudioDevice(device, 1);
#ifdef __EMSCRIPTEN__
    // (JavaScript's == here: clang-format splits ===.) SDL's browser audio keeps its context here;
    // a paused device alone still lets the context run (and drain the battery) on silence.
    EM_ASM({
        var ctx = Module.SDL2 && Module.SDL2.audioContext;
        if (ctx && ctx.state == "running") ctx.suspend();
    });
#endif
}

void Audio::Resume() {
    if (!suspended) return;
    suspended = false;
    if (device != 0) SDL_PauseAudioDevice(device, 0);
#ifdef __EMSCRIPTEN__
    // Before the first touch the browser refuses this; the page's unlock on that touch
    // still follows.
    EM_ASM({
        var ctx = Module.SDL2 && Module.SDL2.audioContext;
        if (ctx && ctx.state == "suspended") ctx.resume().catch(function(){});
    });
#endif
}

std::string Audio::Driver() {
    if (output == Output::None) return {};
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

}  // namespace tw
