#pragma once
// The browser build's side of the run loop: the browser drives frames (requestAnimationFrame)
// by calling the same frame function the desktop loop calls.
#include <functional>

namespace tw {

/// Hands the frame function to the browser and never returns; what lives on the caller's
/// stack stays alive. A frame returning false ends the loop. Only in the browser build.
void WebMainLoop(std::function<bool()> frame);

}  // namespace tw
