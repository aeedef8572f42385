// Text to glyphs: tags, bad input, wrap points, alignment, best fit and fallback faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <string>

#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UIAtlas.h"
#include "tests/engine/ui/UIFixture.h"

namespace tw::test {

namespace {

// Turns code points back into UTF-8 so results can be compared with string literals. It writes the
// one, two and three byte forms, which reach up to U+FFFF. Example: U+0416 takes the middle
// branch, 0xC0 | 0x10 and 0x80 | 0x16, giving D0 96; the ellipsis U+2026 takes the last branch and
// gives E2 80 A6.
std::string Plain(const std::vector<StyledChar>& chars) {
    std::string s;
    for (const StyledChar& c : chars) {
        uint32_t cp = c.Codepoint;
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return s;
}

// Made on the first call and held by the static for the rest of the run, so a raw pointer taken
// with get() stays valid in a test's settings. The font can exist without a face, which is why
// tests that need glyphs ask HasFace() first and skip.
std::shared_ptr<Font> TheFont() {
    static auto f = Font::Default() ? Font::Default() : Font::CreateDynamic({"Roboto"});
    return f;
}

// The text of each laid-out line.
std::vector<std::string> Lines(const TextLayoutResult& r) {
    // Each line is a window into r.chars, from FirstChar for CharCount characters. The text comes
    // from what the layout kept, not from the source, so an added "…" shows up here, while the
    // space or newline at a break belongs to neither line.
    std::vector<std::string> out;
    for (const TextLine& l : r.Lines) {
        std::vector<StyledChar> part(r.chars.begin() + l.FirstChar,
                                     r.chars.begin() + l.FirstChar + l.CharCount);
        out.push_back(Plain(part));
    }
    return out;
}

}  // namespace

// A tag that is recognised vanishes from the output; one that is unknown, malformed or closes
// nothing must come through character for character, so no typed text is lost.
TEST(RichText, TagsStyleTheTextAndAnythingElseShowsAsWritten) {
    struct Case {
        const char* in;
        const char* shown;
    } cases[] = {
        {"Tumble<color=#B0FC0D>wick</color>", "Tumblewick"},
        {"<b>ХВАТ</b> — у турника", "ХВАТ — у турника"},
        {"ЗАКРЫТО\n\n<size=22>пройди трассу 3</size>", "ЗАКРЫТО\n\nпройди трассу 3"},
        {"<color=#B0FC0D80>полу</color>", "полу"},
        {"a <i>b</i> c", "a <i>b</i> c"},                        // unknown tag
        {"<color=#B0FC0>x</color>", "<color=#B0FC0>x</color>"},  // malformed colour
        {"<color=red>x", "<color=red>x"},
        {"<size=abc>x</size>", "<size=abc>x</size>"},
        {"<size=-3>x", "<size=-3>x"},
        {"</b>x</color>", "</b>x</color>"},  // closing with nothing open
        {"1 < 2 > 0", "1 < 2 > 0"},
        {"<b", "<b"},
        {"", ""},
    };
    // One vector serves every call, so this also relies on ParseRichText replacing the old
    // contents: leftovers from an earlier case would show up in Plain(out).
    std::vector<StyledChar> out;
    for (const Case& c : cases) {
        ParseRichText(c.in, true, 30, false, out);
        EXPECT_EQ(Plain(out), c.shown) << c.in;
    }
    // Five characters survive, one for each style state: a is plain, b has the colour, c adds
    // bold, d adds size 22, and e is back to no colour, no bold and the base size of 30 passed in
    // the call. The size check matters because every index below depends on it.
    ParseRichText("a<color=#B0FC0D>b<b>c<size=22>d</size></b></color>e", true, 30, false, out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_FALSE(out[0].HasColor);
    EXPECT_TRUE(out[1].HasColor);
    EXPECT_NEAR(out[1].Tint.r, 0xB0 / 255.0f, 1e-6f);
    EXPECT_NEAR(out[1].Tint.g, 0xFC / 255.0f, 1e-6f);
    EXPECT_TRUE(out[2].Bold && !out[1].Bold);
    EXPECT_EQ(out[3].Size, 22);
    EXPECT_EQ(out[2].Size, 30);
    EXPECT_TRUE(!out[4].HasColor && !out[4].Bold && out[4].Size == 30);
    // Eight hex digits carry alpha in the last pair: 0x80 is 128, so the tint's alpha is 128/255.
    // With six digits the text is tinted too, but no alpha is given.
    ParseRichText("<color=#FF000080>x", true, 30, false, out);
    EXPECT_NEAR(out[0].Tint.a, 128 / 255.0f, 1e-6f);
    ParseRichText("<b>x</b>", false, 30, false, out);
    EXPECT_EQ(Plain(out), "<b>x</b>") << "without rich text tags are plain text";
}

// Every rejected byte yields its own U+FFFD, so a three byte surrogate gives three of them and
// decoding picks up again at the next byte. The literal with \xFF is split in two because a hex
// escape would otherwise take the following b as another digit.
TEST(RichText, InvalidUtf8ReadsAsReplacementCharacters) {
    struct Case {
        std::string in;
        std::vector<uint32_t> cps;
    } cases[] = {
        {"Ж", {0x416}},
        {"\xD0", {0xFFFD}},  // cut short
        {"a\xFF"
         "b",
         {'a', 0xFFFD, 'b'}},                        // never valid
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},              // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // a surrogate
        {"\xE2\x96\xBA", {0x25BA}},                  // ►
        {"\xF0\x9F\x98\x80", {0x1F600}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> out;
        DecodeUtf8(c.in, out);
        EXPECT_EQ(out, c.cps) << c.in;
    }
}

// gtest builds a new fixture for each test, so settings changed in one test don't reach the next;
// within a test they stay until set again. A skip in SetUp keeps the test body from running.
struct Layout : ::testing::Test {
    TextSettings s;
    TextLayoutResult r;
    void SetUp() override {
        if (!TheFont()->HasFace()) GTEST_SKIP() << "no font installed";
        s.font = TheFont().get();
        s.FontSize = 30;
    }
    // Works on a copy, so the caller's settings stay as they are. Wrap is off because the
    // rectangle has no width and would otherwise force breaks. Tests build their rectangles from
    // this measure, since real widths depend on the font installed.
    float Width(const std::string& text) {
        TextSettings one = s;
        one.Wrap = false;
        TextLayoutResult w;
        LayoutText(text, one, {0, 0, 0, 0}, w);
        return w.Size.x;
    }
};

TEST_F(Layout, WrapsAtSpacesAndBreaksOverlongWords) {
    // The extra unit added to the width below keeps rounding from pushing the second word off the
    // first line.
    float w = Width("сальто назад");
    LayoutText("сальто назад прогнувшись", s, {0, 0, w + 1, 500}, r);
    EXPECT_EQ(Lines(r), (std::vector<std::string>{"сальто назад", "прогнувшись"}));
    LayoutText("сальто\nназад", s, {0, 0, 1000, 500}, r);
    EXPECT_EQ(Lines(r), (std::vector<std::string>{"сальто", "назад"}));
    LayoutText("а\n\nб", s, {0, 0, 1000, 500}, r);
    EXPECT_EQ(Lines(r), (std::vector<std::string>{"а", "", "б"}));
    EXPECT_NEAR(r.Size.y, 3 * r.Lines[0].Height, 0.01f) << "an empty line keeps its height";
    // There is no space to break at, so the word splits where the width runs out: six letters fit,
    // the seventh does not, and the other five go to the next line.
    LayoutText("ГРУППИРОВКА", s, {0, 0, Width("ГРУППИ") + 1, 500}, r);
    EXPECT_EQ(Lines(r), (std::vector<std::string>{"ГРУППИ", "РОВКА"}));
    EXPECT_TRUE(r.BrokeWord);
    s.Wrap = false;
    LayoutText("сальто назад прогнувшись", s, {0, 0, 50, 500}, r);
    EXPECT_EQ(r.Lines.size(), 1u) << "overflow mode runs on";
    LayoutText("", s, {0, 0, 500, 500}, r);
    EXPECT_TRUE(r.Glyphs.empty()) << "an empty text draws nothing";
}

TEST_F(Layout, NineAlignmentsPlaceTheBlockAndNothingIsClipped) {
    // Centred on the origin with y pointing up: x runs from -200 to 200 and y from -100 to 100, so
    // a wrong sign or a swapped edge moves the text visibly.
    UIRect rect{-200, -100, 400, 200};
    for (int a = 0; a < 9; ++a) {
        s.Alignment = static_cast<TextAnchor>(a);
        LayoutText("ПАУЗА", s, rect, r);
        ASSERT_FALSE(r.Glyphs.empty());
        // These are the edges of the drawn glyphs, which differ a little from the measured line
        // width. Hence the centres are compared, with a tolerance of 3 units.
        float x0 = r.Glyphs.front().Min.x, x1 = r.Glyphs.back().Max.x;
        float line = r.Lines[0].Height;
        float top = r.Lines[0].Baseline + TheFont()->Ascent(30);
        Vec2 f = AnchorFraction(s.Alignment);
        float wantLeft = rect.X + f.x * (rect.Width - r.Lines[0].Width);
        EXPECT_NEAR((x0 + x1) / 2, wantLeft + r.Lines[0].Width / 2, 3.0f) << "alignment " << a;
        // The formula slides the line's top between two edges. With f.y = 1 it is the rectangle's
        // top, 100; with f.y = 0 it is -100 + line, so the line stands on the bottom edge; with
        // f.y = 0.5 it is line / 2, which centres it.
        float wantTop = rect.Y + f.y * rect.Height + (1 - f.y) * line;
        EXPECT_NEAR(top, wantTop, 1.0f) << "alignment " << a;
    }
    // Ten lines in a one-line rectangle: all of them are laid out, hanging below.
    s.Alignment = TextAnchor::UpperLeft;
    LayoutText("1\n2\n3\n4\n5\n6\n7\n8\n9\n10", s, {0, 0, 400, 40}, r);
    EXPECT_EQ(r.Lines.size(), 10u);
    EXPECT_LT(r.Glyphs.back().Min.y, -200);
}

TEST_F(Layout, BestFitShrinksToTheLargestSizeThatFits) {
    s.BestFit = true;
    s.MinSize = 20;
    s.MaxSize = 34;
    s.FontSize = 34;
    UIRect card{0, 0, 320, 46};
    LayoutText("Луна", s, card, r);
    EXPECT_EQ(r.FontSize, 34) << "a short name keeps the largest size";
    LayoutText("Тренировочный лагерь", s, card, r);
    EXPECT_LT(r.FontSize, 34);
    EXPECT_GE(r.FontSize, 20);
    EXPECT_EQ(r.Lines.size(), 1u);
    // Shows that the search did not stop too early: the same text is laid out at the next whole
    // size with best fit off. If 27 were chosen, 28 would have to wrap.
    int fitted = static_cast<int>(r.FontSize);
    TextSettings bigger = s;
    bigger.BestFit = false;
    bigger.FontSize = static_cast<float>(fitted + 1);
    TextLayoutResult big;
    LayoutText("Тренировочный лагерь", bigger, card, big);
    EXPECT_GT(big.Lines.size(), 1u) << "one size larger no longer fits";
    LayoutText("Оченьоченьоченьдлинноеназваниетрассы", s, card, r);
    EXPECT_EQ(r.FontSize, 20) << "nothing fits: the smallest size";
}

// A text cut to its rectangle: the lines that fit, the last one ending in "…" within the
// width; a text that fits is left whole.
TEST_F(Layout, EllipsisCutsWhatLeavesTheRectangleAndMarksTheCut) {
    s.Ellipsis = true;
    // Measured at 30, the fixture's font size, so rectangle heights can be given in lines. A
    // height of 2.2 lines has room for two lines but not for a third, which turns six numbers into
    // "1" and "2…".
    const float line = TheFont()->LineHeight(30);
    const float narrow = Width("сальто назад") + 1;
    struct Case {
        const char* text;
        bool wrap, bestFit;
        UIRect rect;
        std::vector<std::string> lines;  // empty: only the general checks
    };
    const Case cases[] = {
        {"Луна", true, false, {0, 0, 400, 2 * line}, {"Луна"}},
        {"Луна", true, false, {0, 0, 400, line / 4}, {"Луна"}},  // one line too tall: whole
        {"1\n2\n3\n4\n5\n6", true, false, {0, 0, 400, 2.2f * line}, {"1", "2…"}},
        {"сальто назад сальто вперёд прогнувшись", true, false, {0, 0, narrow, 2.2f * line}, {}},
        {"сальто назад прогнувшись", false, false, {0, 0, narrow, 2 * line}, {}},
        {"Оченьоченьоченьдлинноеназваниетрассыоченьдлинное", true, true, {0, 0, 320, 46}, {}},
        {"<size=90>Ж</size>ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", false, false, {0, 0, 300, 2 * line}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Every setting that a case varies is assigned on each pass, because s carries over from
        // the case before.
        s.Wrap = c.wrap;
        s.BestFit = c.bestFit;
        s.MinSize = 20;
        s.MaxSize = 30;
        LayoutText(c.text, s, c.rect, r);
        const std::vector<std::string> got = Lines(r);
        // Has to stop the test here, since got.back() below is undefined on an empty vector.
        ASSERT_FALSE(got.empty());
        if (!c.lines.empty()) {
            EXPECT_EQ(got, c.lines);
        }
        if (c.bestFit) {
            EXPECT_EQ(r.FontSize, 20) << "cut only at the smallest size";
        }
        const bool cut = got.back().ends_with("…");
        // An uncut text must come back unchanged, and a cut one must differ. A source with tags
        // never equals its parsed characters, so a tagged case in this table has to be one that
        // gets cut.
        EXPECT_EQ(cut, std::string_view(c.text) != Plain(r.chars));
        if (!cut) continue;
        EXPECT_LE(r.Size.x, c.rect.Width + 0.5f);
        // Only a first line taller than the rectangle may stand out of it.
        EXPECT_LE(r.Size.y, std::max(c.rect.Height, r.Lines[0].Height) + 0.5f);
        // Checks the drawn glyphs as well as the measured size, so an ellipsis that sticks out is
        // caught even when the reported width looks right.
        for (const LaidGlyph& g : r.Glyphs) EXPECT_LE(g.Max.x, c.rect.X + c.rect.Width + 0.5f);
    }
    s.Ellipsis = false;
    LayoutText("1\n2\n3", s, {0, 0, 400, line}, r);
    EXPECT_EQ(r.Lines.size(), 3u) << "without it nothing is cut";
}

TEST(TextPreferredSize, IsTheWholeTextsWhateverCutsItsRectangle) {
    // The size a label asks for is that of its whole text on one line: a label that ends its
    // cut lines with "…" must not ask for the width of the "…" alone.
    UIScene ui;
    RectTransform* rt = RectTransform::Create("Name", ui.root->GetObject());
    Text* t = rt->GetObject()->Add<Text>();
    t->SetFont(TheFont());
    t->SetFontSize(32);
    t->SetText("Стройка");
    const Vec2 whole = t->PreferredSize();
    // Guards the comparison below, which would also pass if both sizes were zero or just as wide
    // as the mark.
    EXPECT_GT(whole.x, 3 * TheFont()->LineHeight(32));
    t->SetEllipsis(true);
    EXPECT_EQ(t->PreferredSize(), whole);
}

TEST_F(Layout, EveryCharacterOfTheGameRendersThroughFallbackFaces) {
    const std::string all = "◄ ► ∞ · — « » → ← ↑ ↓ Ёё ЖЩЪ ✓";
    LayoutText(all, s, {0, 0, 2000, 100}, r);
    std::vector<uint32_t> cps;
    DecodeUtf8(all, cps);
    size_t visible = 0;
    for (uint32_t c : cps) visible += c != ' ' ? 1 : 0;
    EXPECT_EQ(r.Glyphs.size(), visible) << "a glyph for every visible character";
    // Asks for a face for the spaces too, although they are left out of the glyph count.
    for (uint32_t c : cps) EXPECT_FALSE(TheFont()->FaceFamilyFor(c, false).empty()) << c;
    // A character no face has draws the replacement glyph, not nothing.
    LayoutText("\xF3\xA0\x80\x81", s, {0, 0, 200, 100}, r);  // a private tag character
    // The four bytes form one valid character, so one glyph is expected; four would mean they had
    // been rejected byte by byte.
    EXPECT_EQ(r.Glyphs.size(), 1u);
}

TEST_F(Layout, GlyphsAreRasterisedAtTheScreenPixelSize) {
    for (float scale : {2.0f / 3.0f, 1.0f, 2.0f}) {
        s.PixelScale = scale;
        LayoutText("Ж", s, {0, 0, 400, 100}, r);
        ASSERT_EQ(r.Glyphs.size(), 1u);
        const LaidGlyph& g = r.Glyphs[0];
        float pixelsTall = (g.Max.y - g.Min.y) * scale;
        // UVs are fractions of the square atlas, so multiplying by its size gives texels. The
        // glyph's height times the scale gives screen pixels, and the two must agree or the text
        // would be resampled.
        float texelsTall = (g.UVMax.y - g.UVMin.y) * static_cast<float>(UIAtlas::Shared().Size());
        EXPECT_NEAR(pixelsTall, texelsTall, 0.01f) << "one texel per screen pixel at " << scale;
        // An independent check on the height itself, as the two values above could agree and both
        // be wrong. At scale 1 it expects 21.9 pixels, give or take 3.6.
        EXPECT_NEAR(pixelsTall, 30 * scale * 0.73f, 30 * scale * 0.12f);
    }
}

TEST(TextFonts, AMissingFontFileFallsBackToTheDefaultFace) {
    testing::internal::CaptureStderr();
    auto f = Font::FromFile("/nonexistent/Missing.ttf");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Missing.ttf"), std::string::npos);
    // Counting newlines makes sure the failure is reported once, however many fallbacks are tried.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line";
    ASSERT_TRUE(f);
    // A face can be promised only where the machine has a default font; the font object itself
    // must exist either way.
    if (Font::Default()) {
        EXPECT_TRUE(f->HasFace());
    }
    testing::internal::CaptureStderr();
    auto g = Font::CreateDynamic({"No Such Family Anywhere"});
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    if (Font::Default()) {
        EXPECT_TRUE(g->HasFace()) << "the fallback face: " << err;
    }
}

}  // namespace tw::test

namespace tw::test {

TEST(TextAtlas, AFullGlyphAtlasStartsOverAndTextStillLaysOut) {
    auto font = TheFont();
    if (!font->HasFace()) GTEST_SKIP() << "no font installed";
    UIAtlas& atlas = UIAtlas::Shared();
    uint64_t generation = atlas.Generation();
    TextSettings s;
    s.font = font.get();
    s.Wrap = false;
    TextLayoutResult r;
    // Huge glyphs at ever new sizes until the glyph space has been used up at least once.
    int size = 200;
    // A new size on each pass needs new glyph images, which uses up space. The bound of 700 ends
    // the loop if the atlas never starts over, and the generation check after it then fails.
    while (atlas.Generation() == generation && size < 700) {
        s.FontSize = static_cast<float>(size++);
        LayoutText("ЖШЩЮ", s, {0, 0, 4000, 1000}, r);
        ASSERT_EQ(r.Glyphs.size(), 4u) << "every layout comes out whole, size " << size;
    }
    EXPECT_GT(atlas.Generation(), generation);
    EXPECT_GT(size, 210) << "it took many sizes to fill";
    // r still holds the last layout, the one during which the atlas started over, so its glyphs
    // must have real areas in the new atlas.
    for (const LaidGlyph& g : r.Glyphs) {
        EXPECT_GT(g.UVMax.x, g.UVMin.x);
        EXPECT_GT(g.UVMax.y, g.UVMin.y);
    }
    // Sprites survive: the top-left white block is still white.
    const auto& px = atlas.Texture()->Pixels();
    // Row Size - 1 is the top one, with four bytes per pixel. For an atlas of 1024 that is 1023 *
    // 1024 * 4 = 4190208, and adding 3 reaches the alpha byte. The cast makes the product size_t
    // rather than int.
    size_t topLeft = (static_cast<size_t>(atlas.Size() - 1) * atlas.Size()) * 4;
    EXPECT_EQ(px[topLeft + 3], 255);
}

}  // namespace tw::test

namespace tw::test {

TEST(TextHostile, RandomTagSoupAndBrokenBytesAlwaysLayOut) {
    auto font = TheFont();
    if (!font->HasFace()) GTEST_SKIP() << "no font installed";
    // Fragments that can join into whole tags or characters, or stay broken: "<size=" with "22>"
    // is valid, with "1e9>" it is far too large, and "\xE2\x96" needs "\xBA" right after it.
    const char* pieces[] = {"<",    ">",        "<color=#", "B0FC0D>", "</color>", "<b>",
                            "</b>", "<size=",   "22>",      "0>",      "1e9>",     "</size>",
                            "\xFF", "\xE2\x96", "\xBA",     "Ж",       " ",        "\n",
                            "a",    "\t",       "\x01",     "◄",       "сальто ",  ""};
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    TextSettings s;
    s.font = font.get();
    s.FontSize = 24;
    TextLayoutResult r;
    for (int n = 0; n < 1500; ++n) {
        std::string text;
        int len = static_cast<int>(rng() % 40);
        for (int i = 0; i < len; ++i) text += pieces[rng() % std::size(pieces)];
        // The settings follow from n, so any six passes in a row cover every pairing of best fit
        // and wrap.
        s.BestFit = n % 3 == 0;
        s.Alignment = static_cast<TextAnchor>(n % 9);
        s.Wrap = n % 2 == 0;
        LayoutText(text, s, {-100, -50, 200, 100}, r);
        // Each character uses up at least one byte, even a broken one, and tags only take
        // characters away. A character in turn draws at most one glyph.
        ASSERT_LE(r.chars.size(), text.size()) << text;
        ASSERT_LE(r.Glyphs.size(), r.chars.size()) << text;
        for (const LaidGlyph& g : r.Glyphs) {
            ASSERT_TRUE(std::isfinite(g.Min.x) && std::isfinite(g.Min.y) &&
                        std::isfinite(g.Max.x) && std::isfinite(g.Max.y))
                << text;
            ASSERT_LE(g.Max.y - g.Min.y, 1000.0f * 1.5f) << "sizes stay within the tag limit";
        }
    }
    // Huge letters scale up a capped raster: a whole alphabet still fits the atlas.
    s.BestFit = false;
    s.Wrap = false;
    UIAtlas::Shared().DropGlyphs();  // an empty glyph space, whatever ran before
    // Read after the drop, so the comparison covers nothing but the layout below.
    uint64_t generation = UIAtlas::Shared().Generation();
    LayoutText("<size=999>АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ</size>", s, {0, 0, 100, 100}, r);
    EXPECT_EQ(r.Glyphs.size(), 32u);
    EXPECT_EQ(UIAtlas::Shared().Generation(), generation) << "without starting the atlas over";
    // The quad follows the requested size even though the raster is capped: at 999, a capital of
    // about 0.73 of the size is some 729 units tall.
    EXPECT_GT(r.Glyphs[0].Max.y - r.Glyphs[0].Min.y, 600) << "drawn at the asked size";
}

}  // namespace tw::test
