#pragma once
// A complete look: one item per slot.
#include "game/progress/SkinItem.h"

namespace tw {

struct Skin {
    SkinItem Outfit, Hair, HairColor, Hat, Shoes, Face, Trail;
};

}  // namespace tw
