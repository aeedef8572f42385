/*
 * Counts a press only when a control goes from released to held.
 */
#include "game/core/InputState.h"

namespace tw {

void InputState::Set(Ctl c, bool v) {
    int i = Index(c);
    if (v && !Held[i]) Bump(i);
    Held[i] = v;
}

}  // namespace tw
