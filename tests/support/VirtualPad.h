#pragma once
// A game controller that exists only in software (SDL's virtual joystick, mapped as a standard
// pad), driven by a test as a player's hands would drive a real one: its buttons and axes
// change, SDL turns that into the same controller events a real pad sends, and Pump hands them
// to Input as the game's loop does.
#include <SDL.h>

namespace tw {

class VirtualPad {
public:
    /// Plugs a new pad in (the game-controller subsystem is started when needed).
    VirtualPad();
    /// Pulls the pad out, if still plugged in.
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool Ok() const { return joystick != nullptr; }
    /// The instance id its controller events carry.
    SDL_JoystickID Id() const { return id; }
    void Button(SDL_GameControllerButton b, bool down);
    /// An axis at v in [−1, 1] (triggers: [0, 1]).
    void Axis(SDL_GameControllerAxis a, float v);
    /// Pulls the pad out now.
    void Unplug();

    /// Starts the game-controller subsystem and the game's pad state.
    static bool Start();
    /// One frame's input: edges forgotten, then every pending SDL event handed to Input.
    static void Frame();

private:
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID id = -1;
};

}  // namespace tw
