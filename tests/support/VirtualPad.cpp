#include "tests/support/VirtualPad.h"

#include <algorithm>

#include "engine/platform/Gamepad.h"
#include "engine/platform/Input.h"

namespace tw {

bool VirtualPad::Start() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A test's hidden window never has the focus; SDL would drop pad events for it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    return Gamepad::Init();
}

VirtualPad::VirtualPad() {
    if (!Start()) return;
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "Virtual pad";
    int index = SDL_JoystickAttachVirtualEx(&d);
    if (index < 0) return;
    joystick = SDL_JoystickOpen(index);
    if (joystick) id = SDL_JoystickInstanceID(joystick);
}

VirtualPad::~VirtualPad() {
    Unplug();
}

void VirtualPad::Unplug() {
    if (!joystick) return;
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
}

void VirtualPad::Button(SDL_GameControllerButton b, bool down) {
    if (joystick) SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0);
}

void VirtualPad::Axis(SDL_GameControllerAxis a, float v) {
    // A trigger at rest sits at the bottom of the raw axis: the mapping spreads 0..1 over it.
    if (a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
        v = 2 * v - 1;
    v = std::clamp(v, -1.0f, 1.0f);
    if (joystick) SDL_JoystickSetVirtualAxis(joystick, a, static_cast<Sint16>(v * 32767.0f));
}

void VirtualPad::Frame() {
    Input::BeginFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) Input::Handle(e, {800, 600});
}

}  // namespace tw
