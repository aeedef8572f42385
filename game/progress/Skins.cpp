/*
 * Holds the item tables of the seven slots and resolves what the athlete wears. Current calls Pick
 * for each slot, which takes the table from Of, the saved row from SaveData and checks its cost
 * against the star total. Rows are the saved indices, so new items belong at the end of a table;
 * inserting or reordering changes what existing saves wear. The first row of each table must cost
 * 0, because Pick falls back to it without a check.
 */
#include "game/progress/Skins.h"

#include "game/core/Texts.h"
#include "game/progress/SaveData.h"

#include <algorithm>
#include <initializer_list>

namespace tw {
namespace {

const Color White{1, 1, 1, 1};

SkinItem O(Tx name, int cost, const char* a, const char* b, const char* c) {
    SkinItem it;
    it.Label = name;
    // Asks for Russian explicitly: the tables are built once, so the identity must not depend on
    // the language active at that moment.
    it.Name = Texts::Get(name, Lang::Ru);
    it.Cost = cost;
    it.A = ParseHex(a);
    it.B = ParseHex(b);
    it.C = ParseHex(c);
    return it;
}

// Builds the hair rows. The colours keep their defaults, since hair colour is a slot of its own.
SkinItem S(Tx name, int cost, int style) {
    SkinItem it;
    it.Label = name;
    it.Name = Texts::Get(name, Lang::Ru);
    it.Cost = cost;
    it.Style = style;
    return it;
}

SkinItem Col(Tx name, int cost, const char* a) {
    SkinItem it;
    it.Label = name;
    it.Name = Texts::Get(name, Lang::Ru);
    it.Cost = cost;
    it.A = ParseHex(a);
    return it;
}

// Builds a trail from any number of hex colours, listed from start to end.
SkinItem T(Tx name, int cost, bool sparks, std::initializer_list<const char*> colours) {
    SkinItem it;
    it.Label = name;
    it.Name = Texts::Get(name, Lang::Ru);
    it.Cost = cost;
    it.Sparks = sparks;
    for (const char* c : colours) it.Gradient.push_back(ParseHex(c));
    // The outfit-matching trail passes no colours, and front() on an empty vector is undefined.
    // For the ice trail A becomes #E8FBFF and B #2E9BFF; the middle colour is only in Gradient.
    if (!it.Gradient.empty()) {
        it.A = it.Gradient.front();
        it.B = it.Gradient.back();
    }
    return it;
}

// Hats, shoes and faces: a style with a main and a second colour.
SkinItem Styled(Tx name, int cost, int style, Color a, Color b) {
    SkinItem it;
    it.Label = name;
    it.Name = Texts::Get(name, Lang::Ru);
    it.Cost = cost;
    it.Style = style;
    it.A = a;
    it.B = b;
    return it;
}

// Both colours must come in the same form. The hero mask row calls ParseHex itself because its
// second colour is the White constant.
SkinItem Styled(Tx name, int cost, int style, const char* a, const char* b) {
    return Styled(name, cost, style, ParseHex(a), ParseHex(b));
}

// Works on its own copy of the item, so it can wrap the result of any builder, as the first shoe
// and trail rows do.
SkinItem Matching(SkinItem it) {
    it.MatchOutfit = true;
    return it;
}

}  // namespace

const std::vector<SkinItem>& Skins::Outfits() {
    static const std::vector<SkinItem> t = {
        O(Tx::SkinLime, 0, "#B0FC0D", "#1C1C22", "#FFFFFF"),
        O(Tx::SkinClassic, 0, "#FF8A26", "#2A3B80", "#FFFFFF"),
        O(Tx::SkinSky, 2, "#7CC8FF", "#F2F2F2", "#1D3A8A"),
        O(Tx::SkinFire, 4, "#E5322D", "#1A1A1A", "#FFD23F"),
        O(Tx::SkinNight, 6, "#22232B", "#3A3B45", "#B0FC0D"),
        O(Tx::SkinMarshmallow, 8, "#FF9CC8", "#FFFFFF", "#9B5CFF"),
        O(Tx::SkinCamo, 10, "#6B7B3A", "#4E3B26", "#D9C99A"),
        O(Tx::SkinGold, 15, "#F5C542", "#FFFFFF", "#1A1A1A"),
        O(Tx::SkinNeon, 20, "#FF2BD6", "#18E0FF", "#FFF200"),
        O(Tx::SkinChampion, 30, "#FFFFFF", "#D7263D", "#F5C542"),
    };
    return t;
}

const std::vector<SkinItem>& Skins::Hairs() {
    // Row and Style differ here: the bald look is row 2 with style 6. The row is what gets saved,
    // the style picks the shape, so costs need not follow style order.
    static const std::vector<SkinItem> t = {
        S(Tx::SkinShort, 0, 0),  S(Tx::SkinBuzz, 1, 1),     S(Tx::SkinBald, 0, 6),
        S(Tx::SkinMohawk, 3, 2), S(Tx::SkinPonytail, 5, 3), S(Tx::SkinCurls, 7, 4),
        S(Tx::SkinLong, 9, 5),
    };
    return t;
}

const std::vector<SkinItem>& Skins::HairColors() {
    static const std::vector<SkinItem> t = {
        Col(Tx::SkinChestnut, 0, "#5A3A22"), Col(Tx::SkinBlack, 0, "#1E1A18"),
        Col(Tx::SkinBlond, 2, "#F2D27A"),    Col(Tx::SkinGinger, 3, "#D9622B"),
        Col(Tx::SkinBlue, 5, "#2E6BFF"),     Col(Tx::SkinPink, 7, "#FF6FB5"),
        Col(Tx::SkinLime, 9, "#B0FC0D"),     Col(Tx::SkinGrey, 12, "#E8E8EE"),
    };
    return t;
}

const std::vector<SkinItem>& Skins::Hats() {
    // Row 0 is the bare head, with style 0 and default colours. Rows and styles run in step in
    // this table, yet only the row is saved.
    static const std::vector<SkinItem> t = {
        Styled(Tx::SkinNone, 0, 0, Color{}, Color{}),
        Styled(Tx::SkinCap, 2, 1, "#E5322D", "#FFFFFF"),
        Styled(Tx::SkinBeanie, 4, 2, "#2E6BFF", "#FFFFFF"),
        Styled(Tx::SkinHeadphones, 6, 3, "#1A1A1A", "#B0FC0D"),
        Styled(Tx::SkinPropeller, 9, 4, "#FFD23F", "#E5322D"),
        Styled(Tx::SkinCowboy, 12, 5, "#8B5A2B", "#3A2414"),
        Styled(Tx::SkinHelmet, 14, 6, "#F2F2F2", "#22232B"),
        Styled(Tx::SkinTopHat, 18, 7, "#1A1A1A", "#D7263D"),
        Styled(Tx::SkinCrown, 25, 8, "#F5C542", "#E5322D"),
    };
    return t;
}

const std::vector<SkinItem>& Skins::Shoes() {
    // Several rows share a style and differ only in colour: style 0 appears four times, style 2
    // three times. The first row leaves its main colour empty because MatchOutfit takes the
    // outfit's.
    static const std::vector<SkinItem> t = {
        Matching(Styled(Tx::SkinMatchOutfit, 0, 0, Color{}, White)),
        Styled(Tx::SkinWhiteSneakers, 0, 0, "#F4F4F4", "#E5322D"),
        Styled(Tx::SkinBlackShoes, 2, 0, "#1A1A1F", "#FFFFFF"),
        Styled(Tx::SkinHighTops, 4, 2, "#E5322D", "#FFFFFF"),
        Styled(Tx::SkinBoots, 6, 1, "#7A4E2D", "#2A1A10"),
        Styled(Tx::SkinNeon, 9, 2, "#18E0FF", "#FF2BD6"),
        Styled(Tx::SkinLime, 12, 0, "#B0FC0D", "#1A1A1F"),
        Styled(Tx::SkinGolden, 16, 2, "#F5C542", "#FFFFFF"),
    };
    return t;
}

const std::vector<SkinItem>& Skins::Faces() {
    static const std::vector<SkinItem> t = {
        Styled(Tx::SkinNone, 0, 0, Color{}, Color{}),
        Styled(Tx::SkinSunglasses, 1, 1, "#111116", "#333340"),
        Styled(Tx::SkinRoundGlasses, 3, 2, "#D9B24A", "#BFE6FF"),
        Styled(Tx::SkinSport, 5, 3, "#1A1A1F", "#B0FC0D"),
        Styled(Tx::SkinHeroMask, 7, 4, ParseHex("#D7263D"), White),
        Styled(Tx::SkinNinja, 10, 5, "#22232B", "#22232B"),
        Styled(Tx::SkinMoustache, 12, 6, "#3A2414", "#3A2414"),
        Styled(Tx::SkinClownNose, 15, 7, "#FF2E2E", "#FF2E2E"),
        Styled(Tx::SkinSkiMask, 20, 8, "#FF8A26", "#9B5CFF"),
    };
    return t;
}

const std::vector<SkinItem>& Skins::Trails() {
    // Only the sparks and starfall rows set the sparks flag; the gradients range from none to
    // seven colours.
    static const std::vector<SkinItem> t = {
        Matching(T(Tx::SkinMatchOutfit, 0, false, {})),
        T(Tx::SkinWhite, 0, false, {"#FFFFFF", "#FFFFFF"}),
        T(Tx::SkinIce, 3, false, {"#E8FBFF", "#7FDBFF", "#2E9BFF"}),
        T(Tx::SkinFire, 6, false, {"#FFF27A", "#FF9A1F", "#FF3A1F", "#8A1010"}),
        T(Tx::SkinNeon, 9, false, {"#FF2BD6", "#8F3BFF", "#18E0FF"}),
        T(Tx::SkinSparks, 12, true, {"#FFF7C2", "#FFC93C"}),
        T(Tx::SkinRainbow, 16, false,
          {"#FF3B3B", "#FF9A1F", "#FFE53B", "#4CD964", "#18C8FF", "#3B5BFF", "#B04CFF"}),
        T(Tx::SkinStarfall, 22, true, {"#FFFFFF", "#B0FC0D", "#18E0FF"}),
    };
    return t;
}

const std::vector<SkinItem>& Skins::Of(SkinSlot slot) {
    switch (slot) {
        case SkinSlot::Outfit:
            return Outfits();
        case SkinSlot::Hair:
            return Hairs();
        case SkinSlot::HairColor:
            return HairColors();
        case SkinSlot::Hat:
            return Hats();
        case SkinSlot::Shoes:
            return Shoes();
        case SkinSlot::Face:
            return Faces();
        // Takes Trail and also numbers outside the enum, so a reference is returned for whatever
        // value was cast to SkinSlot.
        default:
            return Trails();
    }
}

Tx Skins::SlotKey(SkinSlot slot) {
    // Must stay in the numeric order of SkinSlot, which indexes it directly.
    static constexpr Tx names[SlotCount] = {Tx::SlotOutfit, Tx::SlotHair,  Tx::SlotHairColor,
                                            Tx::SlotHat,    Tx::SlotShoes, Tx::SlotFace,
                                            Tx::SlotTrail};
    int i = static_cast<int>(slot);
    // Out-of-range slots get the trail title, in line with Of: both -1 and 12 end at entry 6.
    return names[i >= 0 && i < SlotCount ? i : SlotCount - 1];
}

const std::string& Skins::SlotName(SkinSlot slot) {
    return Texts::Get(SlotKey(slot));
}

bool Skins::IsUnlocked(const SkinItem& item) {
    // Compares against the whole total, so 15 stars open every item costing 15 or less at once.
    return SaveData::TotalStars() >= item.Cost;
}

const SkinItem& Skins::Pick(SkinSlot slot) {
    const auto& table = Of(slot);
    // Signed, to match the int from GetSkin in the clamp. Each table has at least one row, so last
    // is never below 0.
    int last = static_cast<int>(table.size()) - 1;
    const SkinItem& item = table[std::clamp(SaveData::GetSkin(slot), 0, last)];
    // A saved hat row of 25 is clamped to 8, the crown, which costs 25 stars; with a total of 10
    // the bare head is returned instead. The saved row is not overwritten, so the crown comes back
    // once the total suffices.
    return IsUnlocked(item) ? item : table.front();
}

Skin Skins::Current() {
    // The order must follow the members of Skin. They share one type, so the compiler would not
    // notice two swapped slots.
    return {Pick(SkinSlot::Outfit), Pick(SkinSlot::Hair),  Pick(SkinSlot::HairColor),
            Pick(SkinSlot::Hat),    Pick(SkinSlot::Shoes), Pick(SkinSlot::Face),
            Pick(SkinSlot::Trail)};
}

}  // namespace tw
