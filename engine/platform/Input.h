#pragma once
// Keyboard and pointer state for one frame. The loop feeds it from SDL events; tests may feed
// it directly. The device Back button arrives as Key::Escape. Game controllers have their own
// state (Gamepad), fed through the same frame start, events and clear.
#include <array>
#include <cstddef>
#include <vector>

#include "engine/scene/Math.h"

union SDL_Event;

namespace tw {

enum class Key {
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Space,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    Escape,
    Return,
    Tab,
    Backspace,
    Left,
    Right,
    Up,
    Down,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

/// A pointer going down or up: a finger (id ≥ 0) or the mouse (id = MouseId).
struct PointerEvent {
    static constexpr int MouseId = -1;
    int id = MouseId;
    bool down = false;
    /// Window pixels, origin bottom-left (the interface's convention).
    Vec2 position{0.0f};
};

class Input {
public:
    static bool Held(Key k) { return held[Index(k)]; }
    /// The key went down during this frame (also when it was released again before its end).
    static bool WentDown(Key k) { return down[Index(k)]; }
    static bool WentUp(Key k) { return up[Index(k)]; }
    /// The keys that went down during this frame in the order they did, each press once: a
    /// key tapped three times within the frame is here three times (auto-repeat never). At
    /// most MaxPresses a frame.
    static const std::vector<Key>& Presses() { return presses; }
    static constexpr size_t MaxPresses = 64;

    /// Pointer downs and ups of this frame, in arrival order.
    static const std::vector<PointerEvent>& PointerEvents() { return pointerEvents; }
    /// Current positions of the pointers that are down.
    static const std::vector<PointerEvent>& Pointers() { return pointers; }
    /// Last known mouse position (window pixels, bottom-left origin) and whether a mouse has
    /// reported one at all (touch screens never do).
    static Vec2 MousePosition() { return mousePosition; }
    static bool MousePresent() { return mousePresent; }
    /// Wheel movement of this frame: positive y scrolls the content up (away from the user).
    static Vec2 MouseScroll() { return mouseScroll; }

    /// Starts a new frame: forgets this frame's edges, keeps what is held.
    static void BeginFrame();
    static void KeyDown(Key k);
    static void KeyUp(Key k);
    static void PointerDown(int id, Vec2 pos);
    static void PointerUp(int id, Vec2 pos);
    static void PointerMove(int id, Vec2 pos);
    static void MouseMove(Vec2 pos);
    static void MouseWheel(Vec2 delta);
    /// Everything released (focus lost, a new loop).
    static void Clear();

    /// Translates one SDL event; windowHeight flips y to bottom-left origin.
    static void Handle(const SDL_Event& e, Vec2 windowSize);

private:
    static int Index(Key k) { return static_cast<int>(k); }
    static constexpr int N = static_cast<int>(Key::Count);
    static inline std::array<bool, N> held{};
    static inline std::array<bool, N> down{};
    static inline std::array<bool, N> up{};
    static inline std::vector<Key> presses;
    static inline std::vector<PointerEvent> pointerEvents;
    static inline std::vector<PointerEvent> pointers;
    static inline Vec2 mousePosition{0.0f};
    static inline Vec2 mouseScroll{0.0f};
    static inline bool mousePresent = false;
};

}  // namespace tw
