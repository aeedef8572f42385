// Placeholder until the track builder exists.
#include "game/core/GameManager.h"

namespace tw {

Level* GameManager::BuildTrack(int) {
    return nullptr;
}
Level* GameManager::BuildDemoTrack() {
    return nullptr;
}

}  // namespace tw
