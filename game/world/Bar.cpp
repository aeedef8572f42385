/*
 * Enabling appends the bar to the shared list; disabling erases its entries from it.
 */
#include "game/world/Bar.h"

#include <algorithm>

namespace tw {

void Bar::OnEnable() {
    all.push_back(this);
}

void Bar::OnDisable() {
    std::erase(all, this);
}

}  // namespace tw
