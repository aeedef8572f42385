/*
 * Drains SDL's waiting events into Input, passing on each one, the quit event included.
 */
#include "app/Events.h"

#include <SDL.h>

#include "engine/platform/Input.h"

namespace tw {

bool PumpEvents(Vec2 size) {
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) quit = true;
        Input::Handle(e, size);
    }
    return quit;
}

}  // namespace tw
