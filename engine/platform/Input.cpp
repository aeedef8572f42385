/*
 * Turns SDL events into static keyboard, mouse and touch state that the rest of the program reads
 * during the frame. Handle offers each event to Gamepad first, then converts keys to Key values
 * and positions to bottom-left pixels, and passes them to the same small feeding methods that can
 * be called directly. Two kinds of state live side by side: edges, presses, pointer events and
 * scroll last one frame, while held keys, pointers that are down and the mouse position carry
 * over. BeginFrame therefore has to come before the frame's events, or it would erase them unseen.
 */
#include "engine/platform/Input.h"

#include "engine/platform/AppFocus.h"
#include "engine/platform/Gamepad.h"

#include <SDL.h>

#include <algorithm>

namespace tw {

namespace {

// Keys are named by their place on the keyboard (the US layout's legends), read from the
// scancode: on a Cyrillic or any other layout the key under D still reads as D. The key code
// serves only events that carry no known scancode (synthesised ones, Android's Back).
bool FromScancode(SDL_Scancode scan, Key& out) {
    // The ranges rely on letters, digits 1 to 9 and F1 to F12 being consecutive both in SDL and in
    // Key: scancode D is 3 past A and so becomes Key::D. Inserting a value inside one of these
    // runs of Key would shift the keys after it.
    if (scan >= SDL_SCANCODE_A && scan <= SDL_SCANCODE_Z) {
        out = static_cast<Key>(static_cast<int>(Key::A) + (scan - SDL_SCANCODE_A));
        return true;
    }
    if (scan >= SDL_SCANCODE_1 && scan <= SDL_SCANCODE_9) {
        out = static_cast<Key>(static_cast<int>(Key::Num1) + (scan - SDL_SCANCODE_1));
        return true;
    }
    if (scan >= SDL_SCANCODE_F1 && scan <= SDL_SCANCODE_F12) {
        out = static_cast<Key>(static_cast<int>(Key::F1) + (scan - SDL_SCANCODE_F1));
        return true;
    }
    switch (scan) {
        // SDL places 0 after 9 while Key places it before 1, so it can't join the range above.
        case SDL_SCANCODE_0:
            out = Key::Num0;
            return true;
        case SDL_SCANCODE_SPACE:
            out = Key::Space;
            return true;
        case SDL_SCANCODE_LSHIFT:
            out = Key::LeftShift;
            return true;
        case SDL_SCANCODE_RSHIFT:
            out = Key::RightShift;
            return true;
        case SDL_SCANCODE_LCTRL:
            out = Key::LeftCtrl;
            return true;
        case SDL_SCANCODE_RCTRL:
            out = Key::RightCtrl;
            return true;
        case SDL_SCANCODE_ESCAPE:
            out = Key::Escape;
            return true;
        case SDL_SCANCODE_AC_BACK:
            out = Key::Escape;
            return true;  // Android Back
        case SDL_SCANCODE_RETURN:
        // Both Enter keys share one Key and so one held flag.
        case SDL_SCANCODE_KP_ENTER:
            out = Key::Return;
            return true;
        case SDL_SCANCODE_TAB:
            out = Key::Tab;
            return true;
        case SDL_SCANCODE_BACKSPACE:
            out = Key::Backspace;
            return true;
        case SDL_SCANCODE_LEFT:
            out = Key::Left;
            return true;
        case SDL_SCANCODE_RIGHT:
            out = Key::Right;
            return true;
        case SDL_SCANCODE_UP:
            out = Key::Up;
            return true;
        case SDL_SCANCODE_DOWN:
            out = Key::Down;
            return true;
        default:
            return false;
    }
}

SDL_Scancode ScancodeOf(SDL_Keycode code) {
    // Keys without a character have key codes made of their scancode plus a marker bit; removing
    // the bit gives the scancode back. This covers the arrows, the F keys and Android's Back.
    if (code & SDLK_SCANCODE_MASK) return static_cast<SDL_Scancode>(code & ~SDLK_SCANCODE_MASK);
    // Letter key codes are the lower-case characters, so 'd' is 3 past 'a' and gives
    // SDL_SCANCODE_D.
    if (code >= SDLK_a && code <= SDLK_z)
        return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (code - SDLK_a));
    if (code >= SDLK_1 && code <= SDLK_9)
        return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (code - SDLK_1));
    switch (code) {
        case SDLK_0:
            return SDL_SCANCODE_0;
        case SDLK_SPACE:
            return SDL_SCANCODE_SPACE;
        case SDLK_ESCAPE:
            return SDL_SCANCODE_ESCAPE;
        case SDLK_RETURN:
            return SDL_SCANCODE_RETURN;
        case SDLK_TAB:
            return SDL_SCANCODE_TAB;
        case SDLK_BACKSPACE:
            return SDL_SCANCODE_BACKSPACE;
        default:
            return SDL_SCANCODE_UNKNOWN;
    }
}

bool FromSdl(SDL_Keycode code, SDL_Scancode scan, Key& out) {
    // The key code is not a second chance: a known scancode that has no Key yields false even if
    // its key code would have matched.
    return FromScancode(scan != SDL_SCANCODE_UNKNOWN ? scan : ScancodeOf(code), out);
}

}  // namespace

void Input::BeginFrame() {
    Gamepad::BeginFrame();
    down.fill(false);
    up.fill(false);
    presses.clear();
    pointerEvents.clear();
    // Wheel events add up within a frame, so the sum has to start from zero.
    mouseScroll = Vec2(0.0f);
}

void Input::KeyDown(Key k) {
    // Without this test a repeated down would add another edge and another press. KeyUp clears the
    // flag, so real taps within one frame are each counted.
    if (held[Index(k)]) return;  // auto-repeat
    held[Index(k)] = true;
    down[Index(k)] = true;
    // Past the cap the press is left out of the list, but the held and down flags are already set.
    if (presses.size() < MaxPresses) presses.push_back(k);
}

void Input::KeyUp(Key k) {
    // A release with no matching press, such as one arriving after Clear, makes no edge.
    if (!held[Index(k)]) return;
    held[Index(k)] = false;
    up[Index(k)] = true;
}

void Input::PointerDown(int id, Vec2 pos) {
    pointerEvents.push_back({id, true, pos});
    // Dropping an old entry first keeps each id in the list at most once, even if a second down
    // arrives without an up between.
    std::erase_if(pointers, [id](const PointerEvent& p) { return p.id == id; });
    pointers.push_back({id, true, pos});
}

void Input::PointerUp(int id, Vec2 pos) {
    // The event is recorded even when the id is not in the list, for instance when a finger lifts
    // after Clear has already reported it up. Readers must accept an up without a matching down.
    pointerEvents.push_back({id, false, pos});
    std::erase_if(pointers, [id](const PointerEvent& p) { return p.id == id; });
}

void Input::PointerMove(int id, Vec2 pos) {
    // Moves make no event, and an id that is not down is ignored, so a hovering mouse changes only
    // mousePosition.
    for (auto& p : pointers)
        if (p.id == id) p.position = pos;
}

void Input::MouseMove(Vec2 pos) {
    mousePosition = pos;
    mousePresent = true;
    PointerMove(PointerEvent::MouseId, pos);
}

void Input::MouseWheel(Vec2 delta) {
    mouseScroll += delta;
}

void Input::Clear() {
    Gamepad::Clear();
    // The up edges must be taken before held is wiped. Edges and presses already noted this frame
    // stay, so a key pressed and then cleared in one frame shows both down and up.
    for (int i = 0; i < N; ++i)
        if (held[i]) up[i] = true;
    held.fill(false);
    // Each pointer still down gets an up at its last known position, so a drag in progress sees
    // its end.
    for (auto& p : pointers) pointerEvents.push_back({p.id, false, p.position});
    pointers.clear();
}

void Input::Handle(const SDL_Event& e, Vec2 size) {
    Gamepad::Handle(e);
    Key k;
    switch (e.type) {
        case SDL_KEYDOWN:
            // k is set only when FromSdl succeeds, so the order of these conditions matters.
            if (!e.key.repeat && FromSdl(e.key.keysym.sym, e.key.keysym.scancode, k)) KeyDown(k);
            break;
        case SDL_KEYUP:
            if (FromSdl(e.key.keysym.sym, e.key.keysym.scancode, k)) KeyUp(k);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also send mouse events made up from touches. They are skipped here and in
            // the other mouse cases because the finger events already report the same touch.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                // Moving first brings mousePosition up to date with the press even if no motion
                // event came before it. SDL counts y from the top: in a window 600 high, y 100
                // becomes 500.
                MouseMove({float(e.button.x), size.y - float(e.button.y)});
                PointerDown(PointerEvent::MouseId, {float(e.button.x), size.y - float(e.button.y)});
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                PointerUp(PointerEvent::MouseId, {float(e.button.x), size.y - float(e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                MouseMove({float(e.motion.x), size.y - float(e.motion.y)});
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID) {
                // With a flipped wheel SDL reports both axes negated; multiplying by -1 restores
                // the usual sense, so a flipped y of -1 counts as 1.
                float k = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                MouseWheel({k * float(e.wheel.x), k * float(e.wheel.y)});
            }
            break;
        case SDL_FINGERDOWN:
            // Finger ids are 64 bits wide. Keeping the low 31 makes the id non-negative, so it
            // can't equal MouseId, and all three finger cases must use the same mask for down,
            // move and up to match. Finger positions are fractions of the window: y 0.25 at height
            // 600 becomes 450.
            PointerDown(int(e.tfinger.fingerId & 0x7fffffff),
                        {e.tfinger.x * size.x, (1.0f - e.tfinger.y) * size.y});
            break;
        case SDL_FINGERUP:
            PointerUp(int(e.tfinger.fingerId & 0x7fffffff),
                      {e.tfinger.x * size.x, (1.0f - e.tfinger.y) * size.y});
            break;
        case SDL_FINGERMOTION:
            PointerMove(int(e.tfinger.fingerId & 0x7fffffff),
                        {e.tfinger.x * size.x, (1.0f - e.tfinger.y) * size.y});
            break;
        // Key and finger ups that happen while unfocused never arrive: let go of everything.
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Everything is released before AppFocus hears of the loss, so at that point
                // nothing reads as held.
                Clear();
                AppFocus::Changed(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                AppFocus::Changed(true);
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            // If a focus loss came first, this second Clear finds nothing held or down and adds no
            // further edges or events.
            Clear();
            AppFocus::Changed(false);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            AppFocus::Changed(true);
            break;
        default:
            break;
    }
}

}  // namespace tw
