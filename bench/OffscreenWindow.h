#pragma once
// One hidden GLES 3 window per benchmark program, on the offscreen driver unless told otherwise.
#include <cstdlib>
#include <memory>

#include "engine/render/Window.h"

namespace tw::bench {

/// The program's window, or null when no GLES 3 context can be had.
inline Window* OffscreenWindow() {
    static std::unique_ptr<Window> w = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions o;
        o.Hidden = true;
        return Window::Open(o);
    }();
    return w.get();
}

}  // namespace tw::bench
