#include "game/athlete/PlayerVisual.h"

namespace tw {

void PlayerVisual::AddBone(PartId, Object*, int, int, Object*) {}
void PlayerVisual::BuildSkin(const Skin&) {}

}  // namespace tw
