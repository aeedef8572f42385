// The track builder's entry points, as the run flow uses them.
#include "game/run/GameManager.h"
#include "game/world/LevelBuilder.h"

namespace tw {

Level* GameManager::BuildTrack(int index) {
    Level* level = LevelBuilder::Build(index);
    WireFreeRunner(level);
    return level;
}
Level* GameManager::BuildDemoTrack() {
    return LevelBuilder::BuildDemo();
}

}  // namespace tw
