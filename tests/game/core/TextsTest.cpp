// The table of texts: every key in every language, the same blanks in each, no Russian left in
// the English; numbers written with each language's decimal mark; a first start's language.
#include "game/core/Texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tw {
namespace {

constexpr Lang All[] = {Lang::Ru, Lang::En};

bool HasCyrillic(const std::string& s) {
    // Cyrillic letters are two bytes led by 0xD0 or 0xD1 in UTF-8.
    for (unsigned char c : s)
        if (c == 0xD0 || c == 0xD1) return true;
    return false;
}

// The "{n}" blanks of a text.
std::set<char> Blanks(const std::string& s) {
    std::set<char> out;
    for (size_t i = 0; i + 2 < s.size(); ++i)
        if (s[i] == '{' && s[i + 2] == '}') out.insert(s[i + 1]);
    return out;
}

class LanguageGuard : public ::testing::Test {
protected:
    void TearDown() override { Texts::Set(Lang::Ru); }
};

TEST(Texts, EveryKeyHasEveryLanguageWithTheSameBlanks) {
    for (int k = 0; k < static_cast<int>(Tx::Count); ++k) {
        const Tx key = static_cast<Tx>(k);
        for (Lang l : All) {
            EXPECT_TRUE(Texts::Has(key, l)) << "key " << k << " lacks " << Texts::Code(l);
            EXPECT_FALSE(Texts::Get(key, l).empty()) << "key " << k << " in " << Texts::Code(l);
        }
        const std::string& ru = Texts::Get(key, Lang::Ru);
        const std::string& en = Texts::Get(key, Lang::En);
        EXPECT_EQ(Blanks(ru), Blanks(en)) << ru << " / " << en;
        EXPECT_FALSE(HasCyrillic(en)) << "key " << k << ": " << en;
    }
    EXPECT_FALSE(Texts::Has(Tx::Count, Lang::Ru));
    EXPECT_EQ(Texts::Get(Tx::Count), "");
}

// Texts that no screen of the interface shows by itself (the athlete's crashes, the net, a
// replay's save): the Russian the code used to hold.
TEST(Texts, RussianIsTheTextItReplaced) {
    const std::pair<Tx, const char*> cases[] = {
        {Tx::Splash, "ПЛЮХ!"},
        {Tx::Missed, "МИМО!"},
        {Tx::Ouch, "ОЙ!"},
        {Tx::Bang, "БАЦ!"},
        {Tx::Overspun, "ЗАКРУТИЛСЯ!"},
        {Tx::Net, "СЕТКА!"},
        {Tx::Reset, "СБРОС"},
        {Tx::Fell, "УПАЛ!"},
        {Tx::Sloppy, "КРИВО!"},
        {Tx::ComboLost, "комбо сброшено"},
        {Tx::GiantSwing, "СОЛНЫШКО"},
        {Tx::Saving, "СОХРАНЕНИЕ… {0}%"},
        {Tx::SaveFailed, "НЕ УДАЛОСЬ СОХРАНИТЬ ПОВТОР"},
        {Tx::SavedAs, "СОХРАНЕНО: {0}"},
        {Tx::Map1Desc, "Батуты и турники. Хватайся и крути «солнышко»."},
        {Tx::Map10Desc, "Короткий урок: прыжок, сальто, винт, звёздочка."},
    };
    for (const auto& [key, ru] : cases) EXPECT_EQ(Texts::Get(key, Lang::Ru), ru);
}

TEST_F(LanguageGuard, FormatFillsTheBlanksInTheLanguageShown) {
    EXPECT_EQ(Texts::Format(Tx::TutorialStep, {"3", "7"}), "ОБУЧЕНИЕ · ШАГ 3 / 7");
    EXPECT_EQ(Texts::Format(Tx::Clean, Lang::En, {"650"}), "CLEAN!\n+650");
    Texts::Set(Lang::En);
    EXPECT_EQ(Texts::Format(Tx::TutorialStep, {"3", "7"}), "TUTORIAL · STEP 3 / 7");
    EXPECT_EQ(Texts::Get(Tx::Play), "PLAY");
    // A blank without its value is left empty; braces that are no blank stay.
    EXPECT_EQ(Texts::Format(Tx::TutorialStep, {"3"}), "TUTORIAL · STEP 3 / ");
    EXPECT_EQ(Texts::Format(Tx::Completed, {"{x}"}), "{x} — complete!");
}

TEST(Texts, DecimalsTakeTheLanguagesMark) {
    struct Case {
        float v;
        int decimals;
        const char *ru, *en;
    };
    const Case cases[] = {
        {0.35f, 2, "0,35", "0.35"}, {0.25f, 2, "0,25", "0.25"},    {0.5f, 2, "0,5", "0.5"},
        {1.0f, 2, "1", "1"},        {2.5f, 1, "2,5", "2.5"},       {1234.5f, 1, "1234,5", "1234.5"},
        {-0.0f, 2, "0", "0"},       {-1.75f, 2, "-1,75", "-1.75"}, {0.004f, 2, "0", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Texts::Decimal(c.v, c.decimals, Lang::Ru), c.ru) << c.v;
        EXPECT_EQ(Texts::Decimal(c.v, c.decimals, Lang::En), c.en) << c.v;
    }
}

TEST(Texts, AFirstStartIsEnglishOnlyWhenEnglishComesFirst) {
    const std::pair<std::vector<std::string>, Lang> cases[] = {
        {{}, Lang::Ru},
        {{"en"}, Lang::En},
        {{"en-US", "ru"}, Lang::En},
        {{"EN_gb"}, Lang::En},
        {{"ru-RU", "en-US"}, Lang::Ru},
        {{"de-DE", "en"}, Lang::Ru},
        {{"C"}, Lang::Ru},
        {{"eo"}, Lang::Ru},
        {{"eng"}, Lang::Ru},
    };
    for (const auto& [languages, want] : cases) {
        std::string said;
        for (const std::string& l : languages) said += l + " ";
        EXPECT_EQ(Texts::FromPreferred(languages), want) << said;
    }
}

}  // namespace
}  // namespace tw
