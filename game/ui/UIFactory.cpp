/*
 * Draws the interface's basic shapes as RGBA pixels and assembles UI elements from them. The pixel
 * makers compute an alpha value for each pixel, and the sprite getters wrap the results in
 * function-local statics that live for the whole process. The builders layer on one another:
 * elements start from Rect, Img and Label add a graphic, and buttons, lists and badges combine
 * those with the layout shorthands. The returned raw pointers refer to components on objects
 * created under the given parent. Up is positive throughout, so distances measured downward are
 * negated.
 */
#include "game/ui/UIFactory.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Scene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/fx/Sfx.h"
#include "game/ui/ButtonFx.h"
#include "game/ui/Pulse.h"

namespace tw {

// The choice is made on the first call and kept, so a toolkit default set later is not picked up.
const std::shared_ptr<tw::Font>& UIFactory::Font() {
    static std::shared_ptr<tw::Font> font = [] {
        if (auto f = tw::Font::Default()) return f;
        return tw::Font::CreateDynamic({"Roboto", "Arial", "Helvetica Neue", "Helvetica"}, 32);
    }();
    return font;
}

// Alpha is the pixel centre's distance inside the corner arc, clamped to a one-pixel soft edge.
// With size 128 and radius 40, pixel (0, 64) has dx 39.5 and dy 0, giving 40 - 39.5 + 0.5 = 1,
// opaque; pixel (0, 0) is about 55.9 from the arc's centre, giving 0.
std::vector<uint8_t> UIFactory::MakeRoundedPixels(int size, float radius) {
    // Everything starts at 255 and only alpha is written later, so transparent pixels stay white
    // too and filtering at the edge brings in no dark fringe.
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4, 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
            float s = static_cast<float>(size);
            // Zero between the two corner centres, so straight sides depend on one axis only. At
            // radius = size / 2 the centres meet and the shape becomes a disc.
            float dx = std::max(0.0f, std::max(radius - cx, cx - (s - radius)));
            float dy = std::max(0.0f, std::max(radius - cy, cy - (s - radius)));
            float a = Clamp01(radius - std::sqrt(dx * dx + dy * dy) + 0.5f);
            px[(static_cast<size_t>(y) * size + x) * 4 + 3] = static_cast<uint8_t>(a * 255.0f);
        }
    return px;
}

// Coverage of the outer shape minus coverage of the same shape inset by width. For 128, 32, 7 at
// mid-height, column 6 has out 1 and in 0, so it is opaque; column 7 has both at 1, so it is
// clear. The band is exactly seven columns.
std::vector<uint8_t> UIFactory::MakeRingPixels(int size, float radius, float width) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4, 255);
    const float s = static_cast<float>(size);
    // Signed distance to a rounded square: negative inside.
    auto dist = [s](float cx, float cy, float inset, float r) {
        const float lo = inset + r, hi = s - inset - r;
        const float dx = std::max(0.0f, std::max(lo - cx, cx - hi));
        const float dy = std::max(0.0f, std::max(lo - cy, cy - hi));
        return std::sqrt(dx * dx + dy * dy) - r;
    };
    // Taking width off the radius keeps both corner arcs on one centre (7 + 25 = 32). The floor of
    // 1 keeps dist at -1 in the middle, so the hole is fully clear; at radius 0 it would come out
    // half covered.
    const float inner = std::max(radius - width, 1.0f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
            const float out = Clamp01(0.5f - dist(cx, cy, 0, radius));
            const float in = Clamp01(0.5f - dist(cx, cy, width, inner));
            px[(static_cast<size_t>(y) * size + x) * 4 + 3] =
                static_cast<uint8_t>(Clamp01(out - in) * 255.0f);
        }
    return px;
}

// Even-odd test: counts the edges crossed by a ray from p towards +x. An empty polygon gives
// false, since the loop never runs and the wrapped j goes unused.
bool UIFactory::InPoly(Vec2 p, const std::vector<Vec2>& poly) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 &a = poly[i], &b = poly[j];
        // The strict comparison on both ends counts a shared vertex once, and it skips horizontal
        // edges before the division by b.y - a.y could be by zero.
        if ((p.y < b.y) != (p.y < a.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

std::vector<uint8_t> UIFactory::MakeStarPixels(int size) {
    std::vector<Vec2> poly;
    float s = static_cast<float>(size);
    for (int k = 0; k < 10; ++k) {
        // Ten vertices 36 degrees apart, starting straight up; even ones are tips, odd ones the
        // notches between them. At size 128 the radii are 61.44 and about 27.6.
        float angle = static_cast<float>(k) * Pi / 5 + Pi / 2;
        float r = k % 2 == 0 ? 0.48f * s : 0.48f * 0.45f * s;
        poly.emplace_back(0.5f * s + std::cos(angle) * r, 0.47f * s + std::sin(angle) * r);
    }
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4, 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Nine sample points per pixel smooth the edge: 5 hits give 5 * 255 / 9 = 141, and 9
            // give exactly 255. Multiplying first matters in integer arithmetic.
            int hits = 0;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    hits += InPoly({static_cast<float>(x) + (static_cast<float>(i) + 0.5f) / 3,
                                    static_cast<float>(y) + (static_cast<float>(j) + 0.5f) / 3},
                                   poly)
                                ? 1
                                : 0;
            px[(static_cast<size_t>(y) * size + x) * 4 + 3] = static_cast<uint8_t>(hits * 255 / 9);
        }
    return px;
}

// The nine-slice border equals the radius, so stretching leaves the corner curves alone.
std::shared_ptr<Sprite> UIFactory::MakeRounded(int size, float radius) {
    return Sprite::FromPixels(size, size, MakeRoundedPixels(size, radius),
                              Vec4(radius, radius, radius, radius));
}

std::shared_ptr<Sprite> UIFactory::MakeStar(int size) {
    return Sprite::FromPixels(size, size, MakeStarPixels(size));
}

// Img recognises this sprite by pointer, so it must stay one shared instance; an equal copy would
// not be sliced.
const std::shared_ptr<Sprite>& UIFactory::Rounded() {
    static std::shared_ptr<Sprite> s = MakeRounded(128, 40);
    return s;
}
// Has a border, but Img still sets it to Simple; a caller that wants it sliced sets the type
// afterwards.
const std::shared_ptr<Sprite>& UIFactory::RoundedRing() {
    static std::shared_ptr<Sprite> s =
        Sprite::FromPixels(128, 128, MakeRingPixels(128, 32, 7), Vec4(32, 32, 32, 32));
    return s;
}
const std::shared_ptr<Sprite>& UIFactory::Circle() {
    static std::shared_ptr<Sprite> s = MakeRounded(128, 64);
    return s;
}
const std::shared_ptr<Sprite>& UIFactory::Star() {
    static std::shared_ptr<Sprite> s = MakeStar(128);
    return s;
}

RectTransform* UIFactory::Rect(std::string name, Object* parent) {
    return RectTransform::Create(std::move(name), parent);
}

// The right and top insets are negated because the maximum offset is measured from the parent's
// upper-right corner. Negative insets reach beyond the parent, as the dialogs' dimmer does with
// -200.
void UIFactory::Stretch(RectTransform* rt, float l, float b, float r, float t) {
    rt->AnchorMin = Vec2(0.0f);
    rt->AnchorMax = Vec2(1.0f);
    rt->SetOffsetMin({l, b});
    rt->SetOffsetMax({-r, -t});
}

// With the pivot on the anchor, pos moves the element's matching corner or centre: anchor (1, 1)
// with pos (-280, -30) puts its upper-right corner 280 left of and 30 below the parent's.
void UIFactory::Place(RectTransform* rt, Vec2 anchor, Vec2 pos, Vec2 size) {
    rt->AnchorMin = rt->AnchorMax = rt->Pivot = anchor;
    rt->AnchoredPosition = pos;
    rt->SizeDelta = size;
}

void UIFactory::Row(RectTransform* rt, float y, float h, float margin) {
    rt->AnchorMin = {0, 1};
    rt->AnchorMax = {1, 1};
    rt->Pivot = {0.5f, 1};
    // The anchors already span the parent's width, so this is a difference: margin 30 in a parent
    // 1000 wide gives 940.
    rt->SizeDelta = {-2 * margin, h};
    rt->AnchoredPosition = {0, -y};
}

void UIFactory::Frac(RectTransform* rt, Vec2 min, Vec2 max) {
    rt->AnchorMin = min;
    rt->AnchorMax = max;
    rt->SetOffsetMin(Vec2(0.0f));
    rt->SetOffsetMax(Vec2(0.0f));
}

Image* UIFactory::Img(std::string name, Object* parent, Color c, const std::shared_ptr<Sprite>& s,
                      bool raycast) {
    RectTransform* rt = Rect(std::move(name), parent);
    Image* img = rt->GetObject()->Add<Image>();
    img->SetColor(c);
    img->SetSprite(s);
    // The null test comes first, so a plain rectangle does not cause the rounded sprite to be
    // made.
    img->SetType(s && s == Rounded() ? Image::Type::Sliced : Image::Type::Simple);
    img->RaycastTarget = raycast;
    return img;
}

// Counts every byte except UTF-8 continuation bytes and cuts just before the character that
// exceeds the limit, so no sequence is split. "héllo" with a limit of 2 gives "hé…": the ellipsis
// comes on top of maxChars. Text exactly at the limit is returned whole.
std::string UIFactory::Capped(std::string_view text, size_t maxChars) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++chars > maxChars)
            return std::string(text.substr(0, i)) + "…";
    return std::string(text);
}

Text* UIFactory::Label(Object* parent, std::string s, float size, Color c, TextAnchor anchor,
                       FontStyle style) {
    RectTransform* rt = Rect("Text", parent);
    Text* t = rt->GetObject()->Add<Text>();
    t->SetFont(Font());
    t->SetText(std::move(s));
    t->SetFontSize(size);
    t->SetColor(c);
    t->SetAlignment(anchor);
    t->SetFontStyle(style);
    t->SetHorizontalOverflow(Text::HorizontalOverflow::Wrap);
    t->SetVerticalOverflow(Text::VerticalOverflow::Overflow);
    t->SetRichText(true);
    t->RaycastTarget = false;
    return t;
}

// Each label is laid out with the size reached so far as its maximum, so the result can only fall:
// from 28, labels that fit at 24, 26 and 20 leave 24, 24, then 20. An empty list gives maxSize.
// Boxes are read as they are now, so call again when a text, box or scale changes.
int UIFactory::SharedFit(const std::vector<Text*>& labels, int minSize, int maxSize,
                         float pixelScale) {
    int size = maxSize;
    for (const Text* t : labels) {
        TextSettings s;
        // Borrowed: the label keeps its font alive during the layout.
        s.font = t->GetFont().get();
        s.FontSize = static_cast<float>(size);
        s.Style = t->Style();
        s.Alignment = t->Alignment();
        s.RichText = t->RichText();
        s.LineSpacing = t->LineSpacing();
        // Wrapping is off whatever the label's own setting, since a wrapped label could pass as
        // fitting on several lines.
        s.Wrap = false;
        s.BestFit = true;
        s.MinSize = minSize;
        s.MaxSize = size;
        s.PixelScale = pixelScale;
        TextLayoutResult r;
        LayoutText(t->GetText(), s, t->Rect()->Rect(), r);
        size = std::min(size, static_cast<int>(std::lround(r.FontSize)));
    }
    return std::max(size, minSize);
}

Outline* UIFactory::AddOutline(Graphic* g, Color c, float d) {
    Outline* o = g->GetObject()->Add<Outline>();
    o->SetEffectColor(c);
    o->SetEffectDistance({d, -d});
    return o;
}

Shadow* UIFactory::DropShadow(Graphic* g, float d, float alpha) {
    Shadow* s = g->GetObject()->Add<Shadow>();
    s->SetEffectColor({0, 0, 0, alpha});
    s->SetEffectDistance({0, -d});
    return s;
}

Button* UIFactory::MakeButton(Object* parent, std::string label, Color bg, Color fg, float size,
                              std::function<void()> onClick) {
    static const std::function<void()> clickSound = [] {
        if (Sfx::I) Sfx::I->Click();
    };
    // The label is copied here for the element's name, because its text is moved out only further
    // down.
    Image* img = Img(label, parent, bg, Rounded(), true);
    DropShadow(img, 6, 0.25f);
    Button* b = img->GetObject()->Add<Button>();
    b->SetTargetGraphic(img);
    // White leaves bg as given; the other states darken it, and Disabled also fades it.
    b->Colors.Normal = {1, 1, 1, 1};
    b->Colors.Highlighted = {0.96f, 0.96f, 0.96f, 1};
    b->Colors.Pressed = {0.82f, 0.82f, 0.82f, 1};
    b->Colors.Selected = {1, 1, 1, 1};
    b->Colors.Disabled = {0.6f, 0.6f, 0.6f, 0.6f};
    b->OnClick.Add(clickSound);
    // An empty function is not registered, as calling one would throw.
    if (onClick) b->OnClick.Add(std::move(onClick));
    img->GetObject()->Add<ButtonFx>();
    Text* t = Label(img, std::move(label), size, fg, TextAnchor::MiddleCenter, FontStyle::Bold);
    Stretch(t->Rect(), 12, 6, 12, 6);
    return b;
}

RectTransform* UIFactory::ScrollList(Object* parent, float spacing, ScrollRect*& scroll) {
    // Invisible, but it takes pointer hits, so the gaps between rows can be dragged too.
    Image* view = Img("Scroll", parent, {0, 0, 0, 0}, nullptr, true);
    Object* vo = view->GetObject();
    vo->Add<RectMask>();
    scroll = vo->Add<ScrollRect>();
    scroll->Movement = ScrollRect::MovementType::Elastic;
    scroll->Horizontal = false;
    scroll->Vertical = true;
    scroll->ScrollSensitivity = 40;

    RectTransform* content = Rect("Content", vo);
    // Pinned to the view's top edge with the pivot there, so the content grows downward as rows
    // are added.
    content->AnchorMin = {0, 1};
    content->AnchorMax = {1, 1};
    content->Pivot = {0.5f, 1};
    content->AnchoredPosition = {0, 0};
    content->SizeDelta = {0, 0};
    auto* list = content->GetObject()->Add<VerticalLayoutGroup>();
    list->Spacing = spacing;
    list->Pad = Padding::All(4);
    list->ChildControlWidth = true;
    list->ChildForceExpandWidth = true;
    list->ChildControlHeight = false;
    list->ChildForceExpandHeight = false;
    // The height follows the rows: three of 100 with spacing 10 need 300 + 20 + 8 of padding =
    // 328.
    auto* fit = content->GetObject()->Add<ContentSizeFitter>();
    fit->VerticalFit = ContentSizeFitter::FitMode::PreferredSize;
    scroll->Content = content;
    scroll->Viewport = view->Rect();
    return content;
}

Image* UIFactory::Badge(Object* parent) {
    Image* img = Img("Badge", parent, {1, 0.25f, 0.25f, 1}, Circle(), false);
    img->SetType(Image::Type::Simple);
    // The dot's upper-right corner lies 10 beyond the parent's, so 24 of its 34 units overlap the
    // parent each way.
    Place(img->Rect(), {1, 1}, {10, 10}, {34, 34});
    img->GetObject()->Add<Pulse>()->Amount = 0.12f;
    return img;
}

}  // namespace tw
