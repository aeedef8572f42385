#pragma once
// The cosmetic catalogue: a fixed item table per slot (row numbers are the saved indices) and
// the look the player currently wears.
#include "game/progress/Skin.h"
#include "game/progress/SkinItem.h"
#include "game/progress/SkinSlot.h"

#include <string>
#include <vector>

namespace tw {

class Skins {
public:
    static constexpr int SlotCount = 7;

    static const std::vector<SkinItem>& Outfits();
    static const std::vector<SkinItem>& Hairs();
    static const std::vector<SkinItem>& HairColors();
    static const std::vector<SkinItem>& Hats();
    static const std::vector<SkinItem>& Shoes();
    static const std::vector<SkinItem>& Faces();
    static const std::vector<SkinItem>& Trails();

    /// The slot's table; any value past Face gives the trails.
    static const std::vector<SkinItem>& Of(SkinSlot slot);
    /// The slot's title on the skins screen.
    static const std::string& SlotName(SkinSlot slot);
    static Tx SlotKey(SkinSlot slot);
    static bool IsUnlocked(const SkinItem& item);
    /// The saved choice of the slot (clamped to the table) if the star total reaches it,
    /// otherwise the table's first, free item.
    static const SkinItem& Pick(SkinSlot slot);
    static Skin Current();
};

}  // namespace tw
