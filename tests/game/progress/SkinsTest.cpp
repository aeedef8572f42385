/*
 * Checks the skin tables and how the worn look is chosen from them. The first test treats the
 * tables as constant data; the others save choices and earn stars through SaveData and Missions,
 * then read the outcome from Skins. A saved index is clamped to its table, and the item is worn
 * only if the stars cover its cost; otherwise the first, free row is used.
 */
#include "game/progress/Skins.h"

#include "game/progress/Missions.h"
#include "game/progress/SaveData.h"
#include "tests/support/TempDataDir.h"

namespace tw {
namespace {

using SkinsTest = DataDirTest;

void ExpectColor(Color c, Color want) {
    EXPECT_FLOAT_EQ(c.r, want.r);
    EXPECT_FLOAT_EQ(c.g, want.g);
    EXPECT_FLOAT_EQ(c.b, want.b);
    EXPECT_FLOAT_EQ(c.a, want.a);
}

bool Opaque(Color c) {
    return c.a == 1.0f;
}

TEST(SkinTables, ShapeAndColoursOfEveryTable) {
    const struct {
        SkinSlot slot;
        size_t size;
        const char* name;
        const char* firstItem;
    } slots[] = {
        {SkinSlot::Outfit, 10, "ФОРМА", "Лайм"},      {SkinSlot::Hair, 7, "ПРИЧЁСКА", "Короткая"},
        {SkinSlot::HairColor, 8, "ВОЛОСЫ", "Каштан"}, {SkinSlot::Hat, 9, "ШАПКИ", "Нет"},
        {SkinSlot::Shoes, 8, "ОБУВЬ", "Под форму"},   {SkinSlot::Face, 9, "ЛИЦО", "Нет"},
        {SkinSlot::Trail, 8, "СЛЕДЫ", "Под форму"},
    };
    for (const auto& s : slots) {
        const auto& table = Skins::Of(s.slot);
        EXPECT_EQ(table.size(), s.size) << s.name;
        EXPECT_EQ(Skins::SlotName(s.slot), s.name);
        EXPECT_EQ(table.front().Name, s.firstItem);
        EXPECT_EQ(table.front().Cost, 0) << s.name;  // the fallback is always free
    }
    // None of these numbers matches a slot; comparing addresses shows that they get the trail
    // table itself, not a copy.
    for (int other : {7, 99, -1}) {
        EXPECT_EQ(&Skins::Of(static_cast<SkinSlot>(other)), &Skins::Trails());
        EXPECT_EQ(Skins::SlotName(static_cast<SkinSlot>(other)), "СЛЕДЫ");
    }

    // Every colour given as text parsed (a typo would read as transparent black).
    for (const auto& o : Skins::Outfits())
        EXPECT_TRUE(Opaque(o.A) && Opaque(o.B) && Opaque(o.C)) << o.Name;
    for (const auto& h : Skins::HairColors()) EXPECT_TRUE(Opaque(h.A)) << h.Name;
    // Row 0 is skipped because it is not a plain colour item: the first hat and the first shoes
    // keep a default A.
    for (const auto* table : {&Skins::Hats(), &Skins::Shoes(), &Skins::Faces()})
        for (size_t i = 1; i < table->size(); ++i)
            EXPECT_TRUE(Opaque((*table)[i].A) && Opaque((*table)[i].B)) << (*table)[i].Name;
    // One entry per trail row, in table order; the zero is the first trail, which matches the
    // outfit and has no gradient of its own.
    const size_t gradientSizes[] = {0, 2, 3, 4, 3, 2, 7, 3};
    for (size_t i = 0; i < Skins::Trails().size(); ++i) {
        const SkinItem& t = Skins::Trails()[i];
        ASSERT_EQ(t.Gradient.size(), gradientSizes[i]) << t.Name;
        for (Color c : t.Gradient) EXPECT_TRUE(Opaque(c)) << t.Name;
        if (!t.Gradient.empty()) {
            // A gradient trail repeats its end colours in A and B, so they must change together
            // with the gradient.
            ExpectColor(t.A, t.Gradient.front());
            ExpectColor(t.B, t.Gradient.back());
        }
    }

    // The rows that are not plain colour items.
    const SkinItem& matchShoes = Skins::Shoes()[0];
    EXPECT_TRUE(matchShoes.MatchOutfit);
    ExpectColor(matchShoes.A, Color{});
    ExpectColor(matchShoes.B, Color{1, 1, 1, 1});
    EXPECT_TRUE(Skins::Trails()[0].MatchOutfit);
    ExpectColor(Skins::Trails()[0].A, Color{});
    EXPECT_FALSE(Skins::Trails()[1].MatchOutfit);
    ExpectColor(Skins::Hats()[0].A, Color{});
    ExpectColor(Skins::Faces()[4].B, Color{1, 1, 1, 1});
    int sparks = 0;
    // Summing the flags as 0 or 1 and then naming rows 5 and 7 proves that no other trail has
    // sparks.
    for (const auto& t : Skins::Trails()) sparks += t.Sparks;
    EXPECT_EQ(sparks, 2);
    EXPECT_TRUE(Skins::Trails()[5].Sparks && Skins::Trails()[7].Sparks);

    const SkinItem& crown = Skins::Hats()[8];
    EXPECT_EQ(crown.Name, "Корона");
    EXPECT_EQ(crown.Cost, 25);
    EXPECT_EQ(crown.Style, 8);
    ExpectColor(crown.A, ParseHex("#F5C542"));
    ExpectColor(crown.B, ParseHex("#E5322D"));
    EXPECT_EQ(Skins::Hairs()[2].Name, "Лысый");
    // Style is not the row number: row 2 has style 6 here, while the crown's row and style merely
    // coincide at 8.
    EXPECT_EQ(Skins::Hairs()[2].Style, 6);
}

TEST_F(SkinsTest, FreshInstallLook) {
    Skin s = Skins::Current();
    EXPECT_EQ(s.Outfit.Name, "Лайм");
    EXPECT_EQ(s.Hair.Name, "Короткая");
    EXPECT_EQ(s.HairColor.Name, "Каштан");
    EXPECT_EQ(s.Hat.Name, "Нет");
    EXPECT_EQ(s.Shoes.Name, "Под форму");
    EXPECT_EQ(s.Face.Name, "Нет");
    EXPECT_EQ(s.Trail.Name, "Под форму");
    ExpectColor(s.Outfit.A, ParseHex("#B0FC0D"));
}

// Campaign stars spread over the tracks, at most three each.
void EarnMapStars(int stars) {
    // Fills tracks from 0 upwards: 20 stars become six tracks with 3 and a seventh with 2; zero
    // records nothing.
    for (int map = 0; stars > 0; ++map) {
        int here = std::min(stars, 3);
        SaveData::Record(map, 100, here);
        stars -= here;
    }
}

void ClaimMission(const char* id) {
    // The id must name an existing mission, since the result is dereferenced at once. Progress is
    // set to the target so that the claim can succeed.
    const Mission& m = *Missions::Find(id);
    Missions::SetProgress(m, m.Target);
    ASSERT_TRUE(Missions::Claim(m)) << id;
}

TEST_F(SkinsTest, SavedChoiceIsWornOnlyWhileAffordable) {
    SaveData::SetSkin(SkinSlot::Hat, 8);  // the crown, 25 stars
    EarnMapStars(20);
    ClaimMission("flip1");
    ClaimMission("back1");
    ClaimMission("double");
    // 20 from the tracks and 4 from the three missions, one short of the crown.
    ASSERT_EQ(SaveData::TotalStars(), 24);
    EXPECT_EQ(Skins::Current().Hat.Name, "Нет");
    EXPECT_FALSE(Skins::IsUnlocked(Skins::Hats()[8]));
    EXPECT_TRUE(Skins::IsUnlocked(Skins::Hats()[7]));

    ClaimMission("star");  // 25: worn again, the saved index never changed
    EXPECT_EQ(Skins::Current().Hat.Name, "Корона");
    EXPECT_EQ(SaveData::GetSkin(SkinSlot::Hat), 8);
}

TEST_F(SkinsTest, SavedIndexOutsideTheTableIsClamped) {
    // Clamps to row 8, the crown; with no stars yet the choice falls back to row 0, whereas -4
    // clamps to row 0 directly.
    SaveData::SetSkin(SkinSlot::Hat, 12);
    SaveData::SetSkin(SkinSlot::Outfit, -4);
    SaveData::SetSkin(SkinSlot::Hair, 2);               // free item further down the table
    EXPECT_EQ(Skins::Pick(SkinSlot::Hat).Name, "Нет");  // last hat not affordable
    EXPECT_EQ(Skins::Pick(SkinSlot::Outfit).Name, "Лайм");
    EXPECT_EQ(Skins::Pick(SkinSlot::Hair).Name, "Лысый");
    EarnMapStars(25);
    EXPECT_EQ(Skins::Pick(SkinSlot::Hat).Name, "Корона");
    // Pick clamps only what it returns; the saved 12 stays as it was.
    EXPECT_EQ(SaveData::GetSkin(SkinSlot::Hat), 12);
}

}  // namespace
}  // namespace tw
