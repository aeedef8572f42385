/*
 * Tracks the current level; disabling an older level leaves a newer one current.
 */
#include "game/world/Level.h"

namespace tw {

void Level::OnEnable() {
    current = this;
}

void Level::OnDisable() {
    if (current == this) current = nullptr;
}

}  // namespace tw
