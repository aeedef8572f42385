/*
 * Keeps a label's string, font and settings and turns them into coloured quads on demand. The
 * setters raise the dirty flags only on a real change, so assigning the same value again costs no
 * layout. Populate reuses the cached layout until a flag, the rectangle, the scale or the atlas
 * generation says otherwise, then emits one quad per laid glyph.
 */
#include "engine/ui/Text.h"

#include "engine/ui/UIAtlas.h"

namespace tw {

namespace {
// Returns whether the field really changed, which decides if the setters below ask for a new
// layout.
template <class T>
bool Change(T& field, const T& v) {
    if (field == v) return false;
    field = v;
    return true;
}
}  // namespace

void Text::SetText(std::string s) {
    if (s == text) return;
    text = std::move(s);
    layoutDirty = dirty = true;
}

void Text::SetFont(std::shared_ptr<Font> f) {
    if (f == font) return;
    font = std::move(f);
    layoutDirty = dirty = true;
}

void Text::SetFontSize(float v) {
    if (Change(settings.FontSize, v)) layoutDirty = dirty = true;
}
void Text::SetFontStyle(FontStyle v) {
    if (Change(settings.Style, v)) layoutDirty = dirty = true;
}
void Text::SetAlignment(TextAnchor v) {
    if (Change(settings.Alignment, v)) layoutDirty = dirty = true;
}
void Text::SetRichText(bool v) {
    if (Change(settings.RichText, v)) layoutDirty = dirty = true;
}
void Text::SetLineSpacing(float v) {
    if (Change(settings.LineSpacing, v)) layoutDirty = dirty = true;
}
void Text::SetHorizontalOverflow(HorizontalOverflow h) {
    if (Change(settings.Wrap, h == HorizontalOverflow::Wrap)) layoutDirty = dirty = true;
}
void Text::SetBestFit(bool on, int minSize, int maxSize) {
    // Change stands left of each || below so that it runs, and stores its value, even when an
    // earlier setting has already changed.
    bool c = Change(settings.BestFit, on);
    c = Change(settings.MinSize, minSize) || c;
    c = Change(settings.MaxSize, maxSize) || c;
    if (c) layoutDirty = dirty = true;
}

void Text::SetEllipsis(bool on) {
    if (Change(settings.Ellipsis, on)) layoutDirty = dirty = true;
}

bool Text::NeedsRepopulate() const {
    return layoutGeneration != UIAtlas::Shared().Generation() && !text.empty();
}

void Text::Relayout(const UIRect& rect, float pixelScale) {
    settings.font = font.get();
    settings.PixelScale = pixelScale;
    LayoutText(text, settings, rect, layout);
    layoutRect = rect;
    layoutScale = pixelScale;
    // Read after LayoutText, which may itself drop the atlas's glyphs; a value read before it
    // would make this fresh layout look stale.
    layoutGeneration = UIAtlas::Shared().Generation();
    layoutDirty = false;
}

// Measures with a copy of the settings and a local result, so the cached layout and its flags stay
// untouched. Before the first layout there is no scale yet, and 1 is used.
Vec2 Text::PreferredSize() {
    TextSettings s = settings;
    s.font = font.get();
    s.Wrap = false;
    s.BestFit = false;
    s.Ellipsis = false;  // laid out in no rectangle at all: the cut would leave only "…"
    s.PixelScale = layoutScale > 0 ? layoutScale : 1;
    TextLayoutResult r;
    LayoutText(text, s, {0, 0, 0, 0}, r);
    return r.Size;
}

void Text::Populate(std::vector<UIVertex>& out, const UIRect& rect, float pixelScale) {
    if (layoutDirty || !(rect == layoutRect) || pixelScale != layoutScale ||
        layoutGeneration != UIAtlas::Shared().Generation())
        Relayout(rect, pixelScale);
    // A glyph may have been dropped by another text's layout in between.
    if (layoutGeneration != UIAtlas::Shared().Generation()) Relayout(rect, pixelScale);
    if (color.a <= 0) return;  // tags multiply the label's alpha: nothing would show
    for (const LaidGlyph& g : layout.Glyphs) {
        Color c = color;
        // A colour tag replaces the label's colour but keeps its fade: tint alpha 0.5 on a label
        // at 0.5 gives 0.25.
        if (g.HasColor) c = Color(g.Tint.r, g.Tint.g, g.Tint.b, g.Tint.a * color.a);
        AddQuad(out, g.Min, g.Max, g.UVMin, g.UVMax, c);
    }
}

}  // namespace tw
