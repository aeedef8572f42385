#include "engine/platform/Input.h"

#include "engine/platform/AppFocus.h"

#include <SDL.h>

#include <algorithm>

namespace tw {

namespace {

bool FromSdl(SDL_Keycode code, SDL_Scancode scan, Key& out) {
    if (code >= SDLK_a && code <= SDLK_z) {
        out = static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
        return true;
    }
    if (code >= SDLK_0 && code <= SDLK_9) {
        out = static_cast<Key>(static_cast<int>(Key::Num0) + (code - SDLK_0));
        return true;
    }
    if (code >= SDLK_F1 && code <= SDLK_F12) {
        out = static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
        return true;
    }
    switch (code) {
        case SDLK_SPACE:
            out = Key::Space;
            return true;
        case SDLK_LSHIFT:
            out = Key::LeftShift;
            return true;
        case SDLK_RSHIFT:
            out = Key::RightShift;
            return true;
        case SDLK_LCTRL:
            out = Key::LeftCtrl;
            return true;
        case SDLK_RCTRL:
            out = Key::RightCtrl;
            return true;
        case SDLK_ESCAPE:
            out = Key::Escape;
            return true;
        case SDLK_AC_BACK:
            out = Key::Escape;
            return true;  // Android Back
        case SDLK_RETURN:
            out = Key::Return;
            return true;
        case SDLK_TAB:
            out = Key::Tab;
            return true;
        case SDLK_BACKSPACE:
            out = Key::Backspace;
            return true;
        case SDLK_LEFT:
            out = Key::Left;
            return true;
        case SDLK_RIGHT:
            out = Key::Right;
            return true;
        case SDLK_UP:
            out = Key::Up;
            return true;
        case SDLK_DOWN:
            out = Key::Down;
            return true;
        default:
            break;
    }
    if (scan == SDL_SCANCODE_AC_BACK) {
        out = Key::Escape;
        return true;
    }
    return false;
}

}  // namespace

void Input::BeginFrame() {
    down.fill(false);
    up.fill(false);
    pointerEvents.clear();
    mouseScroll = Vec2(0.0f);
}

void Input::KeyDown(Key k) {
    if (held[Index(k)]) return;  // auto-repeat
    held[Index(k)] = true;
    down[Index(k)] = true;
}

void Input::KeyUp(Key k) {
    if (!held[Index(k)]) return;
    held[Index(k)] = false;
    up[Index(k)] = true;
}

void Input::PointerDown(int id, Vec2 pos) {
    pointerEvents.push_back({id, true, pos});
    std::erase_if(pointers, [id](const PointerEvent& p) { return p.id == id; });
    pointers.push_back({id, true, pos});
}

void Input::PointerUp(int id, Vec2 pos) {
    pointerEvents.push_back({id, false, pos});
    std::erase_if(pointers, [id](const PointerEvent& p) { return p.id == id; });
}

void Input::PointerMove(int id, Vec2 pos) {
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
    for (int i = 0; i < N; ++i)
        if (held[i]) up[i] = true;
    held.fill(false);
    for (auto& p : pointers) pointerEvents.push_back({p.id, false, p.position});
    pointers.clear();
}

void Input::Handle(const SDL_Event& e, Vec2 size) {
    Key k;
    switch (e.type) {
        case SDL_KEYDOWN:
            if (!e.key.repeat && FromSdl(e.key.keysym.sym, e.key.keysym.scancode, k)) KeyDown(k);
            break;
        case SDL_KEYUP:
            if (FromSdl(e.key.keysym.sym, e.key.keysym.scancode, k)) KeyUp(k);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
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
                float k = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                MouseWheel({k * float(e.wheel.x), k * float(e.wheel.y)});
            }
            break;
        case SDL_FINGERDOWN:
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
                Clear();
                AppFocus::Changed(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                AppFocus::Changed(true);
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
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
