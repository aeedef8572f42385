/*
 * Passes a vibration request to the first device that accepts it: the page's vibrator in a browser
 * build, then an SDL haptic device, then a controller with rumble. Devices are looked for on
 * request, not at start-up, and the one found is kept in file-level state for the next call. A
 * device that refuses to play lets the request fall through to the next kind.
 */
#include "engine/platform/Haptics.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The phone's vibrator through the page (SDL has no haptic device in the browser). False where
// the browser has no vibration or refuses it (no touch on the page yet).
EM_JS(int, tw_navigator_vibrate, (int ms), {
    return typeof navigator != "undefined" && typeof navigator.vibrate == "function" &&
                   navigator.vibrate(ms)
               ? 1
               : 0;
});
#endif

namespace tw {

namespace {

SDL_Haptic* haptic = nullptr;
SDL_GameController* controller = nullptr;
bool hapticTried = false, controllerTried = false;

// Each subsystem gets one start attempt from here, remembered in its own tried flag. The
// SDL_WasInit test comes first, so a subsystem started elsewhere is used even after a failed
// attempt.
bool Ready(Uint32 flag, bool& tried) {
    if (SDL_WasInit(flag)) return true;
    if (tried) return false;  // failed before: do not retry on every crash
    tried = true;
    return SDL_InitSubSystem(flag) == 0;
}

SDL_Haptic* FindHaptic() {
    if (haptic && SDL_HapticOpened(SDL_HapticIndex(haptic))) return haptic;
    haptic = nullptr;
    if (!Ready(SDL_INIT_HAPTIC, hapticTried)) return nullptr;
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        // SDL needs the rumble initialised before SDL_HapticRumblePlay. A device that fails either
        // test is closed again and the search goes on.
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
            haptic = h;
            return h;
        }
        SDL_HapticClose(h);
    }
    return nullptr;
}

SDL_GameController* FindController() {
    if (controller && SDL_GameControllerGetAttached(controller)) return controller;
    // The kept controller has been unplugged, so its handle is given back before looking for
    // another. SDL counts opens of the same controller, so closing here does not take it from
    // Gamepad.
    if (controller) SDL_GameControllerClose(controller);
    controller = nullptr;
    if (!Ready(SDL_INIT_GAMECONTROLLER, controllerTried)) return nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (!c) continue;
        if (SDL_GameControllerHasRumble(c)) {
            controller = c;
            return c;
        }
        SDL_GameControllerClose(c);
    }
    return nullptr;
}

}  // namespace

bool Haptics::Vibrate(float seconds, float strength) {
    ++requests;
    // Written as negated comparisons so that NaN is turned away too. Such requests have already
    // been counted.
    if (!(seconds > 0.0f) || !(strength > 0.0f)) return false;
    strength = std::min(strength, 1.0f);
    // Capped at five seconds: 0.2 becomes 200 ms, 9 becomes 5000.
    auto ms = static_cast<Uint32>(std::lround(std::min(seconds, 5.0f) * 1000.0f));
#ifdef __EMSCRIPTEN__
    // A phone's vibrator has no strength to set.
    if (tw_navigator_vibrate(static_cast<int>(ms))) return true;
#endif
    if (SDL_Haptic* h = FindHaptic())
        if (SDL_HapticRumblePlay(h, strength, ms) == 0) return true;
    if (SDL_GameController* c = FindController()) {
        // Strength was limited to 1 above, so the level fits 16 bits: 0.8 gives 52428 and 1 gives
        // 65535. Both motors get the same level.
        auto level = static_cast<Uint16>(std::lround(strength * 65535.0f));
        if (SDL_GameControllerRumble(c, level, level, ms) == 0) return true;
    }
    return false;
}

}  // namespace tw
