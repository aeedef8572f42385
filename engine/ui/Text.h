#pragma once
// A text label: font, size in reference units, style, one of nine alignments, wrapping,
// rich-text tags, line spacing and optional best-fit shrinking. Glyphs are rasterised at the
// canvas's real pixel size; the layout is redone only when the text or its settings, the
// rectangle's size or the canvas scale change (a colour change only recolours).
#include <memory>
#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace tw {

class Text : public Graphic {
public:
    enum class HorizontalOverflow { Wrap, Overflow };
    enum class VerticalOverflow { Truncate, Overflow };

    const std::string& GetText() const { return text; }
    void SetText(std::string s);
    const std::shared_ptr<Font>& GetFont() const { return font; }
    void SetFont(std::shared_ptr<Font> f);
    float FontSize() const { return settings.FontSize; }
    void SetFontSize(float size);
    FontStyle Style() const { return settings.Style; }
    void SetFontStyle(FontStyle style);
    TextAnchor Alignment() const { return settings.Alignment; }
    void SetAlignment(TextAnchor a);
    bool RichText() const { return settings.RichText; }
    void SetRichText(bool on);
    float LineSpacing() const { return settings.LineSpacing; }
    void SetLineSpacing(float k);
    HorizontalOverflow HorizontalMode() const {
        return settings.Wrap ? HorizontalOverflow::Wrap : HorizontalOverflow::Overflow;
    }
    void SetHorizontalOverflow(HorizontalOverflow h);
    /// Lines below the rectangle are always drawn; Truncate is accepted and treated alike.
    VerticalOverflow VerticalMode() const { return vertical; }
    void SetVerticalOverflow(VerticalOverflow v) { vertical = v; }
    bool BestFit() const { return settings.BestFit; }
    /// Shrinks the size (between min and max) until the text fits its rectangle.
    void SetBestFit(bool on, int minSize, int maxSize);
    bool Ellipsis() const { return settings.Ellipsis; }
    /// What does not fit the rectangle (even at the best fit's smallest size) is cut, the cut
    /// marked "…": the text never runs out of its rectangle, but for a first line taller than
    /// it.
    void SetEllipsis(bool on);

    /// The last layout (glyph positions relative to the element's pivot, lines, used size).
    const TextLayoutResult& Layout() const { return layout; }
    /// Width and height the text needs unwrapped at its size (lays out if needed).
    Vec2 PreferredSize();

    void Populate(std::vector<UIVertex>& out, const UIRect& rect, float pixelScale) override;
    bool NeedsRepopulate() const override;
    bool SnapToPixels() const override { return true; }

private:
    void Relayout(const UIRect& rect, float pixelScale);

    std::string text;
    std::shared_ptr<Font> font;
    TextSettings settings;
    VerticalOverflow vertical = VerticalOverflow::Overflow;
    TextLayoutResult layout;
    bool layoutDirty = true;
    UIRect layoutRect{};
    float layoutScale = 0;
    uint64_t layoutGeneration = 0;
};

}  // namespace tw
