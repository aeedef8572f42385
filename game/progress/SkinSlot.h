#pragma once
// The seven parts of the athlete's look; the numeric values are saved.

namespace tw {

enum class SkinSlot : int {
    Outfit = 0,
    Hair = 1,
    HairColor = 2,
    Hat = 3,
    Shoes = 4,
    Face = 5,
    Trail = 6,
};

}  // namespace tw
