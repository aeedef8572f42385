#pragma once
// One task that rewards stars once completed and claimed.
#include <string>

#include "game/core/Texts.h"

namespace tw {

struct Mission {
    /// Stable identifier; part of the preference keys, never change it.
    std::string Id;
    Tx Title = Tx::MissionFlip1;
    Tx Desc = Tx::MissionFlip1Desc;
    int Target = 1;
    /// Stars granted when claimed.
    int Reward = 1;
};

}  // namespace tw
