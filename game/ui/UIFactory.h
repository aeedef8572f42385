#pragma once
// Builds the interface in code: the three generated sprites, the font, elements under a
// parent, the layout shorthands, and labels, buttons, the scrolling list and the badge with
// the game's look. Every screen is made with these.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace tw {

class ScrollRect;

class UIFactory {
public:
    /// The font every label uses (the toolkit's default, else the first installed of Roboto,
    /// Arial, Helvetica Neue, Helvetica).
    static const std::shared_ptr<tw::Font>& Font();
    /// A white rounded square (radius 40 of 128, nine-slice border 40), a white disc and a
    /// white five-pointed star; made once per process.
    static const std::shared_ptr<Sprite>& Rounded();
    static const std::shared_ptr<Sprite>& Circle();
    static const std::shared_ptr<Sprite>& Star();
    /// A white rounded outline (radius 32 of 128, 7 wide, nine-slice border 32): the focus ring.
    static const std::shared_ptr<Sprite>& RoundedRing();

    /// An empty element under parent with its values taken as local.
    static RectTransform* Rect(std::string name, Object* parent);
    static RectTransform* Rect(std::string name, const Component* parent) {
        return Rect(std::move(name), parent ? parent->GetObject() : nullptr);
    }

    /// Fills the parent inset by l, b, r, t.
    static void Stretch(RectTransform* rt, float l = 0, float b = 0, float r = 0, float t = 0);
    /// Anchors and pivot at anchor; position and size as given.
    static void Place(RectTransform* rt, Vec2 anchor, Vec2 pos, Vec2 size);
    /// A full-width band of height h whose top is y below the parent's top, inset by margin.
    static void Row(RectTransform* rt, float y, float h, float margin);
    /// The fraction min..max of the parent.
    static void Frac(RectTransform* rt, Vec2 min, Vec2 max);

    /// An element with an image of colour c and sprite s (none: a plain rectangle); nine-
    /// sliced exactly when s is the Rounded sprite.
    static Image* Img(std::string name, Object* parent, Color c,
                      const std::shared_ptr<Sprite>& s = nullptr, bool raycast = false);
    static Image* Img(std::string name, const Component* parent, Color c,
                      const std::shared_ptr<Sprite>& s = nullptr, bool raycast = false) {
        return Img(std::move(name), parent ? parent->GetObject() : nullptr, c, s, raycast);
    }
    /// A label element "Text": wraps, never clips vertically, reads rich-text tags, takes no
    /// pointer hits. Its rectangle is left at the defaults for the caller to place.
    static Text* Label(Object* parent, std::string s, float size, Color c,
                       TextAnchor anchor = TextAnchor::MiddleCenter,
                       FontStyle style = FontStyle::Normal);
    static Text* Label(const Component* parent, std::string s, float size, Color c,
                       TextAnchor anchor = TextAnchor::MiddleCenter,
                       FontStyle style = FontStyle::Normal) {
        return Label(parent ? parent->GetObject() : nullptr, std::move(s), size, c, anchor, style);
    }

    /// At most maxChars characters (UTF-8) of text, ended with "…" when cut: a remote text of
    /// any length costs no more than a short one to lay out and draw.
    static std::string Capped(std::string_view text, size_t maxChars);
    /// How many characters of a remote text are shown: the news, the update notice and a
    /// track's hint (a box of two or three lines), and a track's name (one or two). Well past
    /// what fits; the label cuts the rest at its box's edge.
    static constexpr size_t RemoteTextMaxCharacters = 240;
    static constexpr size_t NameMaxCharacters = 80;

    /// The largest size from minSize to maxSize at which every label fits its box on one line,
    /// laid out at pixelScale screen pixels per unit (minSize when one never fits); the labels
    /// of one row of buttons read alike at it.
    static int SharedFit(const std::vector<Text*>& labels, int minSize, int maxSize,
                         float pixelScale);

    static Outline* AddOutline(Graphic* g, Color c, float d);
    /// Black with the given alpha, straight down by d.
    static Shadow* DropShadow(Graphic* g, float d, float alpha);

    /// A rounded button named after its label: drop shadow, state tints over bg, the click
    /// sound then onClick (if any) on each click, the press-scale behaviour, a bold centred
    /// label. The caller places it.
    static Button* MakeButton(Object* parent, std::string label, Color bg, Color fg, float size,
                              std::function<void()> onClick = nullptr);
    static Button* MakeButton(const Component* parent, std::string label, Color bg, Color fg,
                              float size, std::function<void()> onClick = nullptr) {
        return MakeButton(parent ? parent->GetObject() : nullptr, std::move(label), bg, fg, size,
                          std::move(onClick));
    }

    /// A clipped vertical scroll list "Scroll" under parent; returns its "Content", to which
    /// rows are added (each keeps the height it sets); scroll receives the scroll view, whose
    /// element the caller places.
    static RectTransform* ScrollList(Object* parent, float spacing, ScrollRect*& scroll);
    static RectTransform* ScrollList(const Component* parent, float spacing, ScrollRect*& scroll) {
        return ScrollList(parent ? parent->GetObject() : nullptr, spacing, scroll);
    }

    /// A pulsing red dot on the parent's upper-right corner.
    static Image* Badge(Object* parent);
    static Image* Badge(const Component* parent) {
        return Badge(parent ? parent->GetObject() : nullptr);
    }

    // The sprite pixel makers (RGBA, bottom row first) and the polygon test.
    static std::vector<uint8_t> MakeRoundedPixels(int size, float radius);
    /// The rounded square's outline, width pixels wide on the inside of its edge.
    static std::vector<uint8_t> MakeRingPixels(int size, float radius, float width);
    static std::vector<uint8_t> MakeStarPixels(int size);
    static bool InPoly(Vec2 p, const std::vector<Vec2>& poly);

private:
    static std::shared_ptr<Sprite> MakeRounded(int size, float radius);
    static std::shared_ptr<Sprite> MakeStar(int size);
};

}  // namespace tw
