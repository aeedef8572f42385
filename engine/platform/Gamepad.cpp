/*
 * Keeps a list of open controllers, each with its own button states, and folds them into one
 * shared state. Handle finds the pad an event belongs to and changes that pad alone; Merge then
 * compares the union of all pads with the previous union and records the differences as edges.
 * Edges pile up until BeginFrame wipes them, so BeginFrame has to run before the frame's events
 * are handled. Opening, closing and clearing pads end in the same Merge, which is how a vanished
 * pad's buttons come to be released.
 */
#include "engine/platform/Gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tw {

namespace {

constexpr int ButtonCount = static_cast<int>(PadButton::Count);

struct Pad {
    SDL_JoystickID id = -1;
    SDL_GameController* controller = nullptr;
    std::array<bool, ButtonCount> held{};
};

// Owns the open SDL handles, one entry per instance id. Adding or erasing an entry can move the
// others, so a pointer from Find must not be kept across Open or Close.
std::vector<Pad> pads;

// Writes out only when it returns true. Buttons missing from the table give false, and Handle then
// drops the event.
bool FromSdlButton(int button, PadButton& out) {
    static constexpr struct {
        SDL_GameControllerButton sdl;
        PadButton pad;
    } table[] = {
        {SDL_CONTROLLER_BUTTON_A, PadButton::A},
        {SDL_CONTROLLER_BUTTON_B, PadButton::B},
        {SDL_CONTROLLER_BUTTON_X, PadButton::X},
        {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
        {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
        {SDL_CONTROLLER_BUTTON_GUIDE, PadButton::Guide},
        {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, PadButton::LeftStickClick},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PadButton::RightStickClick},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight},
    };
    for (const auto& row : table)
        if (row.sdl == button) {
            out = row.pad;
            return true;
        }
    return false;
}

Pad* Find(SDL_JoystickID id) {
    for (Pad& p : pads)
        if (p.id == id) return &p;
    return nullptr;
}

void Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // A device index shifts as pads come and go, while the instance id stays with the pad until it
    // is unplugged. Later events carry the id, so that is what gets stored.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || Find(id)) return;  // the added event also comes for pads opened at Init
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    pads.push_back({id, c, {}});
}

void Close(SDL_JoystickID id) {
    auto it = std::find_if(pads.begin(), pads.end(), [id](const Pad& p) { return p.id == id; });
    if (it == pads.end()) return;
    if (it->controller) SDL_GameControllerClose(it->controller);
    // The pad's held buttons go with its entry, so the Merge that follows in Handle reports them
    // as released unless another pad still holds them.
    pads.erase(it);
}

// An axis past On switches its button on, back below Off switches it off.
void Axis(Pad& p, PadButton b, float v) {
    bool& h = p.held[static_cast<int>(b)];
    // The gap between the thresholds keeps a trembling axis from flickering: 0.52 switches the
    // button on, a drop to 0.40 leaves it on, and 0.35 switches it off. Rising back to 0.40 then
    // leaves it off.
    h = h ? v > Gamepad::Off : v > Gamepad::On;
}

}  // namespace

bool Gamepad::Init() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return false;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) Open(i);
    Merge();
    return true;
}

void Gamepad::Shutdown() {
    for (Pad& p : pads)
        if (p.controller) SDL_GameControllerClose(p.controller);
    pads.clear();
    // With the list already empty the union is all false, so whatever was held gets its up edge.
    Merge();
}

int Gamepad::Connected() {
    return static_cast<int>(pads.size());
}

void Gamepad::BeginFrame() {
    down.fill(false);
    up.fill(false);
    presses.clear();
}

void Gamepad::Merge() {
    std::array<bool, N> now{};
    for (const Pad& p : pads)
        for (int i = 0; i < N; ++i) now[i] = now[i] || p.held[i];
    for (int i = 0; i < N; ++i) {
        // Edges come from the union, not from single pads: if one pad holds A and a second presses
        // it, nothing is noted, and the up edge waits until both have let go.
        if (now[i] && !held[i]) {
            down[i] = true;
            // The cap limits only the list; the down flag is set regardless.
            if (presses.size() < MaxPresses) presses.push_back(static_cast<PadButton>(i));
        }
        if (!now[i] && held[i]) up[i] = true;
    }
    held = now;
}

void Gamepad::Clear() {
    // A button still physically pressed stays released here until its pad sends another event for
    // it.
    for (Pad& p : pads) p.held.fill(false);
    Merge();
}

void Gamepad::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            Open(e.cdevice.which);  // a device index here
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            Close(e.cdevice.which);  // an instance id here
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            PadButton b;
            Pad* p = Find(e.cbutton.which);
            // An early return skips Merge, which is fine because no pad has changed. The lookup
            // must come before b is used, as b has no value until it succeeds.
            if (!p || !FromSdlButton(e.cbutton.button, b)) return;
            p->held[Index(b)] = e.type == SDL_CONTROLLERBUTTONDOWN;
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad* p = Find(e.caxis.which);
            if (!p) return;
            // SDL's axis runs from -32768 to 32767. Raising the lowest value by one makes both
            // directions end at exactly 1, so v and -v can be held against the same thresholds;
            // 16384 is the first raw value past On.
            const float v = std::max(static_cast<float>(e.caxis.value), -32767.0f) / 32767.0f;
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    // Both directions are updated from one event, so a stick flung from right to
                    // left releases one button and presses the other in a single Merge.
                    Axis(*p, PadButton::StickRight, v);
                    Axis(*p, PadButton::StickLeft, -v);
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:  // SDL's y grows downward
                    Axis(*p, PadButton::StickDown, v);
                    Axis(*p, PadButton::StickUp, -v);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    Axis(*p, PadButton::LeftTrigger, v);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    Axis(*p, PadButton::RightTrigger, v);
                    break;
                default:
                    return;
            }
            break;
        }
        default:
            return;
    }
    Merge();
}

std::string_view Gamepad::Name(PadButton b) {
    // Indexed by PadButton, so the order must follow the enum; the assertion below checks only the
    // number of labels.
    static constexpr std::string_view names[] = {
        "A",
        "B",
        "X",
        "Y",
        "Back",
        "Guide",
        "Start",
        "L3",
        "R3",
        "LB",
        "RB",
        "D-pad ↑",
        "D-pad ↓",
        "D-pad ←",
        "D-pad →",
        "LT",
        "RT",
        "Left stick ←",
        "Left stick →",
        "Left stick ↑",
        "Left stick ↓",
    };
    static_assert(std::size(names) == ButtonCount, "one label per button");
    int i = Index(b);
    return i >= 0 && i < N ? names[i] : std::string_view();
}

}  // namespace tw
