#pragma once
// Text to positioned glyphs: UTF-8 decoding (a bad byte reads as U+FFFD), the rich-text tags
// <color=#RRGGBB>, <color=#RRGGBBAA>, <b>, <size=N> and their closing tags (anything else,
// and a closing tag with nothing open, is shown as written), wrapping at spaces (a word wider
// than the line breaks between letters), the nine alignments, best-fit shrinking and, when
// asked, a cut marked "…" where the text leaves the rectangle. Otherwise lines that do not
// fit vertically are kept (no clipping).
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/UIVertex.h"

namespace tw {

struct StyledChar {
    uint32_t Codepoint = 0;
    /// Reference units.
    float Size = 14;
    bool Bold = false;
    bool HasColor = false;
    Color Tint = Color::White();
};

/// Decodes and, when rich, interprets the tags. Sizes of <size> are absolute reference units.
void ParseRichText(std::string_view text, bool rich, float baseSize, bool baseBold,
                   std::vector<StyledChar>& out);
/// Appends the code points of UTF-8 text (U+FFFD for each invalid byte or sequence).
void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out);

struct TextSettings {
    Font* font = nullptr;
    float FontSize = 14;
    FontStyle Style = FontStyle::Normal;
    TextAnchor Alignment = TextAnchor::UpperLeft;
    bool RichText = true;
    float LineSpacing = 1;
    /// Horizontal overflow wraps (else lines run on past the rectangle).
    bool Wrap = true;
    bool BestFit = false;
    int MinSize = 10, MaxSize = 40;
    /// Text that still does not fit the rectangle (after best fit) is cut after the lines
    /// that do (at least one) and ends in "…" within the width.
    bool Ellipsis = false;
    /// Screen pixels per reference unit: glyphs rasterise at FontSize × PixelScale.
    float PixelScale = 1;
};

struct LaidGlyph {
    /// Corners in the rectangle's units (same space as the rectangle given).
    Vec2 Min{0.0f}, Max{0.0f};
    Vec2 UVMin{0.0f}, UVMax{0.0f};
    uint32_t Codepoint = 0;
    int Line = 0;
    bool HasColor = false;
    Color Tint = Color::White();
};

struct TextLine {
    int FirstChar = 0, CharCount = 0;
    float Width = 0, Height = 0;
    /// Baseline height in the rectangle's units.
    float Baseline = 0;
};

struct TextLayoutResult {
    std::vector<LaidGlyph> Glyphs;
    std::vector<TextLine> Lines;
    /// Width of the widest line and height of all lines.
    Vec2 Size{0.0f};
    /// The font size used (the best fit's choice when it is on).
    float FontSize = 0;
    /// A word had to break between letters.
    bool BrokeWord = false;
    // Scratch kept between calls so that laying out again allocates nothing.
    std::vector<StyledChar> chars;
    std::vector<float> advance;
};

/// Lays text out in rect. Never fails: when the glyph atlas fills up midway, its glyphs are
/// dropped and the text is laid out once more.
void LayoutText(std::string_view text, const TextSettings& s, const UIRect& rect,
                TextLayoutResult& out);

}  // namespace tw
