/*
 * Turns a string into positioned glyph quads. The text is parsed into one styled character per
 * code point, measured in whole pixels, broken into lines greedily and placed by alignment; best
 * fit repeats this at several sizes, and the ellipsis step shortens the characters and lays them
 * out again. All these steps share the caller's result object, whose character list is the input
 * to each layout pass and whose glyphs and lines are rebuilt by it. A step returns false when a
 * glyph finds no room in the atlas, and LayoutText then empties the atlas and starts over once.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/ui/UIAtlas.h"

namespace tw {

namespace {

constexpr uint32_t Replacement = 0xFFFD;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes # with six or eight hex digits. "#FF8000" is read in pairs at i = 0, 2 and 4 as 255, 128,
// 0, and alpha keeps its preset 255. The output is written only when every digit is valid.
bool ParseColor(std::string_view v, Color& out) {
    if (v.size() != 7 && v.size() != 9) return false;
    if (v[0] != '#') return false;
    int bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        int hi = HexDigit(v[i + 1]), lo = HexDigit(v[i + 2]);
        if (hi < 0 || lo < 0) return false;
        bytes[i / 2] = hi * 16 + lo;
    }
    out = Color(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f);
    return true;
}

// The whole string must be a number above 0 and at most 1000, so "12px" is refused. The test is
// written as !(f > 0) so that NaN fails it too.
bool ParseSize(std::string_view v, float& out) {
    if (v.empty()) return false;
    float f = 0;
#ifdef __EMSCRIPTEN__
    // The browser build's libc++ has no floating-point from_chars: strtof (C locale) on the
    // text from_chars would accept, without sign, blanks or a hex prefix.
    const std::string text(v);
    const unsigned char first = static_cast<unsigned char>(text[0]);
    if ((!std::isdigit(first) && first != '.') || text.find_first_of("xX") != std::string::npos)
        return false;
    char* end = nullptr;
    f = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !(f > 0) || f > 1000) return false;
#else
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
    if (ec != std::errc() || p != v.data() + v.size() || !(f > 0) || f > 1000) return false;
#endif
    out = f;
    return true;
}

// One UTF-8 sequence at s[i]; advances i. Invalid bytes give U+FFFD and advance by one.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or an
    // impossible lead.
    int len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
        ++i;
        return Replacement;
    }
    uint32_t cp = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (int k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((c & 0xC0) != 0x80) {
            // Steps over the lead byte only, so a valid character right after a broken sequence is
            // still decoded and not swallowed.
            ++i;
            return Replacement;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest code point allowed for each length, indexed by length. It refuses overlong forms:
    // C0 80 decodes to 0, below the 0x80 a two-byte sequence must reach. Surrogates and values
    // past U+10FFFF are refused with them.
    static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return Replacement;
    }
    i += static_cast<size_t>(len);
    return cp;
}

}  // namespace

// Appends to the output without clearing it first.
void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out) {
    for (size_t i = 0; i < text.size();) out.push_back(NextCodepoint(text, i));
}

void ParseRichText(std::string_view text, bool rich, float baseSize, bool baseBold,
                   std::vector<StyledChar>& out) {
    out.clear();
    // Open tags as small fixed stacks: deeper nesting than this is shown as written.
    constexpr int Depth = 16;
    Color colors[Depth];
    float sizes[Depth];
    // Bold needs only a counter, having no value to restore: in <b><b>x</b>y</b> the y is still
    // bold.
    int nColor = 0, nSize = 0, nBold = 0;
    for (size_t i = 0; i < text.size();) {
        if (rich && text[i] == '<') {
            size_t close = text.find('>', i + 1);
            // A tag is looked for only within 32 bytes of its '<', so a lone '<' in running text
            // stays an ordinary character.
            if (close != std::string_view::npos && close - i <= 32) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                bool ok = true;
                if (tag == "b") {
                    ++nBold;
                } else if (tag == "/b" && nBold > 0) {
                    --nBold;
                } else if (tag == "/color" && nColor > 0) {
                    --nColor;
                } else if (tag == "/size" && nSize > 0) {
                    --nSize;
                } else if (tag.starts_with("color=") && nColor < Depth &&
                           ParseColor(tag.substr(6), colors[nColor])) {
                    ++nColor;
                } else if (tag.starts_with("size=") && nSize < Depth &&
                           ParseSize(tag.substr(5), sizes[nSize])) {
                    ++nSize;
                } else {
                    // Unknown tags, bad values and closing tags with nothing open come here; the
                    // '<' is then emitted below as a character and the rest of the tag follows it.
                    ok = false;
                }
                if (ok) {
                    i = close + 1;
                    continue;
                }
            }
        }
        StyledChar c;
        c.Codepoint = NextCodepoint(text, i);
        // The innermost open tag wins, and closing it brings back the one around it. The size is
        // kept in the label's units and scaled at layout.
        c.Size = nSize > 0 ? sizes[nSize - 1] : baseSize;
        c.Bold = baseBold || nBold > 0;
        c.HasColor = nColor > 0;
        if (c.HasColor) c.Tint = colors[nColor - 1];
        out.push_back(c);
    }
}

namespace {

// Glyphs are rasterised at most this many pixels tall; bigger text scales them up, so that a
// hostile <size=999> cannot fill the atlas with a handful of letters.
constexpr int MaxRasterPixels = 256;

// The glyph of c drawn at px pixels, and the factor from its raster to that size.
const Glyph* Raster(Font& font, uint32_t c, int px, bool bold, float& k) {
    // At 400 pixels the raster is 256 tall and k is 1.5625; up to 256 pixels k is 1. Callers must
    // multiply the glyph's advance, offsets and size by k.
    int r = std::min(px, MaxRasterPixels);
    k = static_cast<float>(px) / static_cast<float>(r);
    return font.GetGlyph(c, r, bold);
}

// The characters a line may break at, and whose width does not count at a line's end. Newline is
// not one of them, since it forces a break by itself.
bool IsSpace(uint32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0;
}

// One layout at one size. False when the atlas ran out of room midway.
bool LayoutOnce(const TextSettings& s, float size, const UIRect& rect, TextLayoutResult& out) {
    // Only the results are cleared; the parsed characters stay, so the same text can be laid out
    // again at another size.
    out.Glyphs.clear();
    out.Lines.clear();
    out.BrokeWord = false;
    out.FontSize = size;
    out.Size = Vec2(0.0f);
    auto& chars = out.chars;
    float ps = s.PixelScale > 0 ? s.PixelScale : 1;
    Font& font = *s.font;
    // Sizes set by tags shrink along with the label's: with a font size of 20 laid out at 15 the
    // ratio is 0.75, and a tagged 40 becomes 30.
    float scaleRatio = size / s.FontSize;
    // Advances in whole pixels so that glyphs land on pixel boundaries.
    out.advance.resize(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) {
        uint32_t cp = chars[i].Codepoint;
        if (cp == '\n' || (cp < 0x20 && cp != '\t')) {
            out.advance[i] = 0;
            continue;
        }
        int px = std::max(1, static_cast<int>(std::lround(chars[i].Size * scaleRatio * ps)));
        float k;
        const Glyph* g = Raster(font, cp == '\t' ? ' ' : cp, px, chars[i].Bold, k);
        if (!g) return false;
        // A tab is measured as a space and takes four times its rounded advance.
        out.advance[i] = std::round(g->Advance * k) * (cp == '\t' ? 4.0f : 1.0f);
    }
    // Without wrapping the limit is infinite, so only newlines break lines.
    float maxWidth = s.Wrap ? rect.Width * ps : INFINITY;

    // Break into lines: [start, end) with the break's space (or newline) dropped.
    auto addLine = [&](int start, int end) {
        TextLine l;
        l.FirstChar = start;
        l.CharCount = end - start;
        float w = 0, trailing = 0, maxSize = 0;
        for (int i = start; i < end; ++i) {
            float a = out.advance[static_cast<size_t>(i)];
            // Trailing spaces are summed apart and taken off the width, so they do not shift
            // centred or right-aligned lines.
            if (IsSpace(chars[static_cast<size_t>(i)].Codepoint))
                trailing += a;
            else
                trailing = 0;
            w += a;
            maxSize = std::max(maxSize, chars[static_cast<size_t>(i)].Size * scaleRatio);
        }
        // A line without characters still needs a height: it takes the size of the newline that
        // ends it or, at the end of the text, of the last character.
        if (maxSize <= 0) {
            size_t k = static_cast<size_t>(std::min<int>(end, static_cast<int>(chars.size()) - 1));
            maxSize = chars.empty() ? size : chars[k].Size * scaleRatio;
        }
        l.Width = w - trailing;  // pixels for now
        l.Height = maxSize;      // the line's size for now
        out.Lines.push_back(l);
    };
    int n = static_cast<int>(chars.size());
    int start = 0, lastSpace = -1;
    float x = 0;
    for (int i = 0; i < n; ++i) {
        uint32_t cp = chars[static_cast<size_t>(i)].Codepoint;
        if (cp == '\n') {
            addLine(start, i);
            start = i + 1;
            lastSpace = -1;
            x = 0;
            continue;
        }
        float a = out.advance[static_cast<size_t>(i)];
        if (IsSpace(cp)) {
            lastSpace = i;
            x += a;
            continue;
        }
        // Spaces were handled above and so never overflow a line themselves. Requiring i > start
        // leaves at least one character on each broken line, even in a rectangle narrower than a
        // glyph; without it the loop would add empty lines.
        if (x + a > maxWidth + 0.01f && i > start) {
            // With advances of 10 and a limit of 45, "ab cd" overflows at d: the line "ab" ends at
            // the space, the next starts at c, and x is recounted as 10 before d is added.
            if (lastSpace >= start) {
                addLine(start, lastSpace);
                start = lastSpace + 1;
            } else {
                addLine(start, i);
                start = i;
                // Fits reads this so that best fit prefers a smaller size to a split word.
                out.BrokeWord = true;
            }
            lastSpace = -1;
            x = 0;
            for (int k = start; k < i; ++k) x += out.advance[static_cast<size_t>(k)];
        }
        x += a;
    }
    // Runs even when nothing is left, so a text ending in a newline gets its empty last line.
    addLine(start, n);

    // Heights and baselines.
    float total = 0, widest = 0;
    for (TextLine& l : out.Lines) {
        // Until here Height held the line's largest font size; from now on it is the real line
        // height.
        float lineSize = l.Height;
        l.Height = font.LineHeight(lineSize) * s.LineSpacing;
        total += l.Height;
        widest = std::max(widest, l.Width / ps);
    }
    Vec2 f = AnchorFraction(s.Alignment);
    // The block of lines is aligned as a whole. For middle alignment in a rectangle from 0 to 100
    // with 40 of text, the top is 50 + 20 = 70 and the lines run down to 30.
    float top = rect.Y + f.y * rect.Height + (1 - f.y) * total;
    float y = top;
    for (size_t li = 0; li < out.Lines.size(); ++li) {
        TextLine& l = out.Lines[li];
        // Gets the font size back from the height, which relies on LineHeight growing in
        // proportion to the size.
        float lineSize = l.Height / (font.LineHeight(1) * s.LineSpacing);
        // Baseline and line start are rounded to whole pixels and the advances are whole already,
        // so the pen stays on the pixel grid along the line.
        float baselinePx = std::round((y - font.Ascent(lineSize)) * ps);
        l.Baseline = baselinePx / ps;
        float lineX = std::round((rect.X + f.x * (rect.Width - l.Width / ps)) * ps);
        float pen = lineX;
        for (int i = l.FirstChar; i < l.FirstChar + l.CharCount; ++i) {
            const StyledChar& c = chars[static_cast<size_t>(i)];
            float a = out.advance[static_cast<size_t>(i)];
            // Control characters got no advance above and are passed over here.
            if (a <= 0 && c.Codepoint != 0x200B) {
                continue;
            }
            if (!IsSpace(c.Codepoint)) {
                int px = std::max(1, static_cast<int>(std::lround(c.Size * scaleRatio * ps)));
                float k;
                const Glyph* g = Raster(font, c.Codepoint, px, c.Bold, k);
                if (!g) return false;
                // A glyph with an empty bitmap adds no quad, but the pen still moves by its
                // advance.
                if (g->Width > 0 && g->Height > 0) {
                    LaidGlyph lg;
                    // Left and Top place the bitmap from the pen and the baseline, Top being its
                    // upper edge. All of this is in pixels; the division by ps brings it back to
                    // reference units.
                    float x0 = pen + static_cast<float>(g->Left) * k;
                    float y1 = baselinePx + static_cast<float>(g->Top) * k;
                    lg.Min = Vec2(x0, y1 - static_cast<float>(g->Height) * k) / ps;
                    lg.Max = Vec2(x0 + static_cast<float>(g->Width) * k, y1) / ps;
                    lg.UVMin = g->UVMin;
                    lg.UVMax = g->UVMax;
                    lg.Codepoint = c.Codepoint;
                    lg.Line = static_cast<int>(li);
                    lg.HasColor = c.HasColor;
                    lg.Tint = c.Tint;
                    out.Glyphs.push_back(lg);
                }
            }
            pen += a;
        }
        // Width was in pixels up to this point, as the alignment above expects.
        l.Width /= ps;
        y -= l.Height;
    }
    out.Size = Vec2(widest, total);
    return true;
}

// Half a unit of slack keeps rounding to whole pixels from rejecting a size that fits.
bool Fits(const TextLayoutResult& r, const TextSettings& s, const UIRect& rect) {
    if (r.Size.y > rect.Height + 0.5f) return false;
    if (s.Wrap && r.BrokeWord) return false;
    return r.Size.x <= rect.Width + 0.5f;
}

bool LayoutSized(const TextSettings& s, const UIRect& rect, TextLayoutResult& out) {
    if (!s.BestFit) return LayoutOnce(s, s.FontSize, rect, out);
    // The bounds may come in either order, and the size tried is at least 1.
    int lo = std::max(1, std::min(s.MinSize, s.MaxSize)), hi = std::max(s.MinSize, s.MaxSize);
    // Largest size in [lo, hi] that fits; the smallest when none does.
    int best = lo;
    // Halves the range, taking it that smaller sizes fit when larger ones do. From 10 to 20 with
    // 13 the largest that fits, it tries 15, 12, 13 and 14.
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (!LayoutOnce(s, static_cast<float>(mid), rect, out)) return false;
        if (Fits(out, s, rect)) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    // The last size tried need not be the best one (14 against 13 above), so the result is laid
    // out once more at the best.
    return LayoutOnce(s, static_cast<float>(best), rect, out);
}

// Unlike Fits, this accepts a split word: an ellipsis is needed only when the text leaves the
// rectangle.
bool Within(const TextLayoutResult& r, const UIRect& rect) {
    return r.Size.y <= rect.Height + 0.5f && r.Size.x <= rect.Width + 0.5f;
}

// Keeps the lines that fit the rectangle's height (at least the first) and ends the last of
// them with "…", shortened until it fits the width; laid out again at the size chosen.
bool Ellipsize(const TextSettings& s, const UIRect& rect, TextLayoutResult& out) {
    if (out.Lines.empty() || out.chars.empty()) return true;
    const float size = out.FontSize;
    const float ps = s.PixelScale > 0 ? s.PixelScale : 1;
    size_t keep = 0;
    for (float h = 0; keep < out.Lines.size(); ++keep) {
        h += out.Lines[keep].Height;
        if (h > rect.Height + 0.5f) break;
    }
    keep = std::max<size_t>(keep, 1);
    // A single line taller than the rectangle loses nothing by a cut.
    if (keep == out.Lines.size() && out.Size.x <= rect.Width + 0.5f) return true;
    // A copy, because LayoutOnce clears the lines further down.
    const TextLine last = out.Lines[keep - 1];
    auto& chars = out.chars;
    const int end = last.FirstChar + last.CharCount;

    // The dots take size, weight and colour from the last character of the line being cut.
    StyledChar dots = chars[static_cast<size_t>(std::max(0, end - 1))];
    dots.Codepoint = 0x2026;
    // The same rounding as in LayoutOnce, so the width measured here is the width the dots will
    // get.
    int px = std::max(1, static_cast<int>(std::lround(dots.Size * size / s.FontSize * ps)));
    float k;
    const Glyph* g = Raster(*s.font, dots.Codepoint, px, dots.Bold, k);
    if (!g) return false;
    // As much of the last line as leaves room for the dots, without trailing spaces.
    const float room = rect.Width * ps - std::round(g->Advance * k);
    // When not even one character leaves room, cut stays at the line's start and the dots stand
    // there alone.
    int cut = last.FirstChar;
    for (float w = 0; cut < end; ++cut) {
        w += out.advance[static_cast<size_t>(cut)];
        if (w > room + 0.01f) break;
    }
    chars.resize(static_cast<size_t>(cut));
    // Each round that does not fit removes the dots and one character before them, so the text
    // gets shorter every time and the loop ends at the latest with the dots alone.
    for (;;) {
        while (!chars.empty() && IsSpace(chars.back().Codepoint)) chars.pop_back();
        chars.push_back(dots);
        if (!LayoutOnce(s, size, rect, out)) return false;
        // Wrapping may still carry the last word, dots and all, to a line of its own.
        bool fits = out.Lines.size() <= keep && (s.Wrap || out.Size.x <= rect.Width + 0.5f);
        if (fits || chars.size() <= 1) return true;
        chars.pop_back();
        chars.pop_back();
    }
}

// The whole layout of text: parsed, sized and, when asked, cut to the rectangle.
bool LayoutFitted(std::string_view text, const TextSettings& s, const UIRect& rect,
                  TextLayoutResult& out) {
    // Parsing rebuilds the character list from the string, so a second attempt does not start from
    // text that Ellipsize had already cut.
    ParseRichText(text, s.RichText, s.FontSize, s.Style == FontStyle::Bold, out.chars);
    if (!LayoutSized(s, rect, out)) return false;
    if (s.Ellipsis && !Within(out, rect)) return Ellipsize(s, rect, out);
    return true;
}

}  // namespace

void LayoutText(std::string_view text, const TextSettings& s, const UIRect& rect,
                TextLayoutResult& out) {
    // Cleared before the checks, so text that cannot be laid out gives an empty result and not the
    // previous one. The font size must be above zero because layout divides by it.
    out.Glyphs.clear();
    out.Lines.clear();
    out.Size = Vec2(0.0f);
    out.FontSize = s.FontSize;
    out.BrokeWord = false;
    out.chars.clear();
    if (!s.font || !s.font->HasFace() || text.empty() || !(s.FontSize > 0)) return;
    if (LayoutFitted(text, s, rect, out)) return;
    // Texture coordinates gathered so far no longer hold once the glyphs are dropped, so the
    // second attempt repeats the whole layout.
    UIAtlas::Shared().DropGlyphs();
    if (!LayoutFitted(text, s, rect, out)) {
        out.Glyphs.clear();  // a single text larger than the whole atlas
    }
}

}  // namespace tw
