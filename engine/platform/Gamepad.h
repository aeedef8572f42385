#pragma once
// Game controllers for one frame: the buttons of every connected pad merged (a button is held
// while any pad holds it), with the edges of this frame, as the keyboard has them in Input.
// The left stick and the triggers read as buttons too, so a pad's analogue parts can drive the
// same on/off controls and menus. Pads come and go at any time: a pad plugged in mid-run works
// at once, and one pulled out lets go of everything it held.
//
// Input's frame start, event handling and clear forward here, so the loop needs nothing more;
// Init opens the controller subsystem (windowed runs; tests may call it themselves).
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

union SDL_Event;

namespace tw {

enum class PadButton {
    A,  // bottom face button (Xbox A, PlayStation cross)
    B,  // right face button
    X,  // left face button
    Y,  // top face button
    Back,
    Guide,
    Start,
    LeftStickClick,
    RightStickClick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    // Analogue parts past half way.
    LeftTrigger,
    RightTrigger,
    StickLeft,
    StickRight,
    StickUp,
    StickDown,
    Count
};

class Gamepad {
public:
    /// Opens the game-controller subsystem and every pad already plugged in; false when the
    /// platform has none. Pads plugged in later arrive as events.
    static bool Init();
    /// Closes every pad (the subsystem stays up for the next Init).
    static void Shutdown();

    static bool Held(PadButton b) { return held[Index(b)]; }
    /// The button went down during this frame on some pad (also when released again since).
    static bool WentDown(PadButton b) { return down[Index(b)]; }
    static bool WentUp(PadButton b) { return up[Index(b)]; }
    /// The buttons that went down during this frame in the order they did, each press once
    /// (as Input::Presses; a button held on two pads is one press). At most MaxPresses.
    static const std::vector<PadButton>& Presses() { return presses; }
    static constexpr size_t MaxPresses = 64;
    /// Pads connected now.
    static int Connected();

    /// Starts a new frame: forgets this frame's edges, keeps what is held.
    static void BeginFrame();
    /// Translates one SDL event (controller plugged in or out, button, axis); others are ignored.
    static void Handle(const SDL_Event& e);
    /// Everything released (focus lost).
    static void Clear();

    /// A short label for layouts shown to the player: "A", "LB", "D-pad ←", "Left stick →".
    static std::string_view Name(PadButton b);

    /// Stick and trigger thresholds, as fractions of full travel: on past On, off below Off.
    static constexpr float On = 0.5f;
    static constexpr float Off = 0.35f;

private:
    static int Index(PadButton b) { return static_cast<int>(b); }
    static constexpr int N = static_cast<int>(PadButton::Count);
    /// Recomputes the merged state from every pad, noting edges.
    static void Merge();

    static inline std::array<bool, N> held{};
    static inline std::array<bool, N> down{};
    static inline std::array<bool, N> up{};
    static inline std::vector<PadButton> presses;
};

}  // namespace tw
