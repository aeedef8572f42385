#pragma once
// One cosmetic item of a skin slot. Which colours a slot uses depends on the slot; unused ones
// stay (0, 0, 0, 0).
#include "engine/scene/Math.h"
#include "game/core/Texts.h"

#include <string>
#include <vector>

namespace tw {

struct SkinItem {
    /// Its Russian name: the item's identity (scene objects are named after it).
    std::string Name;
    /// Its name as shown, in the language of the moment.
    Tx Label = Tx::SkinNone;
    /// Star total needed to wear it (stars are never spent).
    int Cost = 0;
    Color A, B, C;
    /// Shape variant for hair, hats, shoes and faces.
    int Style = 0;
    /// Trail colours from start to end; empty for everything but trails.
    std::vector<Color> Gradient;
    bool Sparks = false;
    /// Shoes or trail take the outfit's colours instead of their own.
    bool MatchOutfit = false;
};

}  // namespace tw
