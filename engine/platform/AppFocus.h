#pragma once
// The application going to the background (false) and coming back (true).
#include "engine/scene/Event.h"

namespace tw {

struct AppFocus {
    static inline Event<bool> Changed;
};

}  // namespace tw
