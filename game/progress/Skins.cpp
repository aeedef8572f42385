/*
 * Holds the cosmetic item tables and works out what the athlete wears. Small builder functions
 * turn names, star prices and hex colours into SkinItem rows, and each table is a function-local
 * static, built on its first call and then shared by reference. Of maps a slot to its table; Pick
 * reads the saved row from SaveData, tests it against the star total and falls back to row 0;
 * Current gathers the seven picks into one Skin. Nothing here writes to the save.
 */
#include "game/progress/Skins.h"

#include "game/progress/SaveData.h"

#include <algorithm>
#include <initializer_list>

namespace tw {
namespace {

const Color White{1, 1, 1, 1};

SkinItem O(const char* name, int cost, const char* a, const char* b, const char* c) {
    SkinItem it;
    it.Name = name;
    it.Cost = cost;
    it.A = ParseHex(a);
    it.B = ParseHex(b);
    it.C = ParseHex(c);
    return it;
}

SkinItem S(const char* name, int cost, int style) {
    SkinItem it;
    it.Name = name;
    it.Cost = cost;
    it.Style = style;
    return it;
}

SkinItem Col(const char* name, int cost, const char* a) {
    SkinItem it;
    it.Name = name;
    it.Cost = cost;
    it.A = ParseHex(a);
    return it;
}

// A and B repeat the ends of the gradient: "Огонь" gets #FFF27A and #8A1010.
SkinItem T(const char* name, int cost, bool sparks, std::initializer_list<const char*> colours) {
    SkinItem it;
    it.Name = name;
    it.Cost = cost;
    it.Sparks = sparks;
    for (const char* c : colours) it.Gradient.push_back(ParseHex(c));
    // front() and back() are undefined on an empty vector. "Под форму" passes no colours, so its A
    // and B keep their defaults.
    if (!it.Gradient.empty()) {
        it.A = it.Gradient.front();
        it.B = it.Gradient.back();
    }
    return it;
}

// Hats, shoes and faces: a style with a main and a second colour.
SkinItem Styled(const char* name, int cost, int style, Color a, Color b) {
    SkinItem it;
    it.Name = name;
    it.Cost = cost;
    it.Style = style;
    it.A = a;
    it.B = b;
    return it;
}

SkinItem Styled(const char* name, int cost, int style, const char* a, const char* b) {
    return Styled(name, cost, style, ParseHex(a), ParseHex(b));
}

// Works on its own copy, so it can wrap another builder's result directly inside a table.
SkinItem Matching(SkinItem it) {
    it.MatchOutfit = true;
    return it;
}

}  // namespace

// Append new rows at the end. A row inserted above "Огонь" (row 3) would make a saved 3 mean the
// new item. Row 0 must cost 0 in each table, because Pick falls back to it without a second star
// check.
const std::vector<SkinItem>& Skins::Outfits() {
    static const std::vector<SkinItem> t = {
        O("Лайм", 0, "#B0FC0D", "#1C1C22", "#FFFFFF"),
        O("Классика", 0, "#FF8A26", "#2A3B80", "#FFFFFF"),
        O("Небо", 2, "#7CC8FF", "#F2F2F2", "#1D3A8A"),
        O("Огонь", 4, "#E5322D", "#1A1A1A", "#FFD23F"),
        O("Ночь", 6, "#22232B", "#3A3B45", "#B0FC0D"),
        O("Зефир", 8, "#FF9CC8", "#FFFFFF", "#9B5CFF"),
        O("Камуфляж", 10, "#6B7B3A", "#4E3B26", "#D9C99A"),
        O("Золото", 15, "#F5C542", "#FFFFFF", "#1A1A1A"),
        O("Неон", 20, "#FF2BD6", "#18E0FF", "#FFF200"),
        O("Чемпион", 30, "#FFFFFF", "#D7263D", "#F5C542"),
    };
    return t;
}

// The last number is the shape, not the row: "Лысый" is row 2 but style 6. Rows can therefore be
// listed in any order of shapes.
const std::vector<SkinItem>& Skins::Hairs() {
    static const std::vector<SkinItem> t = {
        S("Короткая", 0, 0), S("Ёжик", 1, 1),  S("Лысый", 0, 6),   S("Ирокез", 3, 2),
        S("Хвост", 5, 3),    S("Кудри", 7, 4), S("Длинные", 9, 5),
    };
    return t;
}

const std::vector<SkinItem>& Skins::HairColors() {
    static const std::vector<SkinItem> t = {
        Col("Каштан", 0, "#5A3A22"), Col("Чёрный", 0, "#1E1A18"), Col("Блонд", 2, "#F2D27A"),
        Col("Рыжий", 3, "#D9622B"),  Col("Синий", 5, "#2E6BFF"),  Col("Розовый", 7, "#FF6FB5"),
        Col("Лайм", 9, "#B0FC0D"),   Col("Седой", 12, "#E8E8EE"),
    };
    return t;
}

const std::vector<SkinItem>& Skins::Hats() {
    static const std::vector<SkinItem> t = {
        Styled("Нет", 0, 0, Color{}, Color{}),
        Styled("Кепка", 2, 1, "#E5322D", "#FFFFFF"),
        Styled("Шапка", 4, 2, "#2E6BFF", "#FFFFFF"),
        Styled("Наушники", 6, 3, "#1A1A1A", "#B0FC0D"),
        Styled("Пропеллер", 9, 4, "#FFD23F", "#E5322D"),
        Styled("Ковбой", 12, 5, "#8B5A2B", "#3A2414"),
        Styled("Шлем", 14, 6, "#F2F2F2", "#22232B"),
        Styled("Цилиндр", 18, 7, "#1A1A1A", "#D7263D"),
        Styled("Корона", 25, 8, "#F5C542", "#E5322D"),
    };
    return t;
}

// Several rows share a shape and differ only in colour; style 2 serves "Высокие", "Неон" and
// "Золотые". Row 0 has no main colour of its own, only the white second one, and relies on
// MatchOutfit.
const std::vector<SkinItem>& Skins::Shoes() {
    static const std::vector<SkinItem> t = {
        Matching(Styled("Под форму", 0, 0, Color{}, White)),
        Styled("Белые кеды", 0, 0, "#F4F4F4", "#E5322D"),
        Styled("Чёрные", 2, 0, "#1A1A1F", "#FFFFFF"),
        Styled("Высокие", 4, 2, "#E5322D", "#FFFFFF"),
        Styled("Ботинки", 6, 1, "#7A4E2D", "#2A1A10"),
        Styled("Неон", 9, 2, "#18E0FF", "#FF2BD6"),
        Styled("Лайм", 12, 0, "#B0FC0D", "#1A1A1F"),
        Styled("Золотые", 16, 2, "#F5C542", "#FFFFFF"),
    };
    return t;
}

const std::vector<SkinItem>& Skins::Faces() {
    static const std::vector<SkinItem> t = {
        Styled("Нет", 0, 0, Color{}, Color{}),
        Styled("Тёмные очки", 1, 1, "#111116", "#333340"),
        Styled("Круглые", 3, 2, "#D9B24A", "#BFE6FF"),
        Styled("Спорт", 5, 3, "#1A1A1F", "#B0FC0D"),
        Styled("Маска героя", 7, 4, ParseHex("#D7263D"), White),
        Styled("Ниндзя", 10, 5, "#22232B", "#22232B"),
        Styled("Усы", 12, 6, "#3A2414", "#3A2414"),
        Styled("Клоунский нос", 15, 7, "#FF2E2E", "#FF2E2E"),
        Styled("Лыжная маска", 20, 8, "#FF8A26", "#9B5CFF"),
    };
    return t;
}

const std::vector<SkinItem>& Skins::Trails() {
    static const std::vector<SkinItem> t = {
        Matching(T("Под форму", 0, false, {})),
        T("Белый", 0, false, {"#FFFFFF", "#FFFFFF"}),
        T("Лёд", 3, false, {"#E8FBFF", "#7FDBFF", "#2E9BFF"}),
        T("Огонь", 6, false, {"#FFF27A", "#FF9A1F", "#FF3A1F", "#8A1010"}),
        T("Неон", 9, false, {"#FF2BD6", "#8F3BFF", "#18E0FF"}),
        T("Искры", 12, true, {"#FFF7C2", "#FFC93C"}),
        T("Радуга", 16, false,
          {"#FF3B3B", "#FF9A1F", "#FFE53B", "#4CD964", "#18C8FF", "#3B5BFF", "#B04CFF"}),
        T("Звездопад", 22, true, {"#FFFFFF", "#B0FC0D", "#18E0FF"}),
    };
    return t;
}

// The default branch also catches negative values, and a slot added to the enum without a case
// here would silently get the trails.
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
        default:
            return Trails();
    }
}

const std::string& Skins::SlotName(SkinSlot slot) {
    static const std::string names[SlotCount] = {"ФОРМА", "ПРИЧЁСКА", "ВОЛОСЫ", "ШАПКИ",
                                                 "ОБУВЬ", "ЛИЦО",     "СЛЕДЫ"};
    int i = static_cast<int>(slot);
    // Out-of-range values take the last title, in step with Of: a slot value of 9 or -1 gives
    // "СЛЕДЫ" and the trails table.
    return names[i >= 0 && i < SlotCount ? i : SlotCount - 1];
}

bool Skins::IsUnlocked(const SkinItem& item) {
    // Reaching the price exactly is enough: 15 stars unlock an item that costs 15.
    return SaveData::TotalStars() >= item.Cost;
}

const SkinItem& Skins::Pick(SkinSlot slot) {
    const auto& table = Of(slot);
    int last = static_cast<int>(table.size()) - 1;
    // The clamp needs a table with at least one row. For the ten outfits a saved 12 becomes 9, the
    // last row.
    const SkinItem& item = table[std::clamp(SaveData::GetSkin(slot), 0, last)];
    // A locked choice is replaced only in the result. With 20 stars, saved outfit 9 (cost 30)
    // gives row 0, and the same saved row is worn again once the total reaches 30.
    return IsUnlocked(item) ? item : table.front();
}

// The order must follow the fields of Skin. They all have the same type, so the compiler would
// accept two swapped slots. The items are copied, so a later change of choice needs a new call.
Skin Skins::Current() {
    return {Pick(SkinSlot::Outfit), Pick(SkinSlot::Hair),  Pick(SkinSlot::HairColor),
            Pick(SkinSlot::Hat),    Pick(SkinSlot::Shoes), Pick(SkinSlot::Face),
            Pick(SkinSlot::Trail)};
}

}  // namespace tw
