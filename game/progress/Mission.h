#pragma once
// One task that rewards stars once completed and claimed.
#include <string>

namespace tw {

struct Mission {
    /// Stable identifier; part of the preference keys, never change it.
    std::string Id;
    std::string Title;
    std::string Desc;
    int Target = 1;
    /// Stars granted when claimed.
    int Reward = 1;
};

}  // namespace tw
