#include "tests/support/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

namespace tw {
namespace {

// Pixel snapping moves a glyph by up to a pixel; an outline reaches a little further.
constexpr float Slack = 1.5f;
// Two glyphs overlap when they share more than this in both directions.
constexpr float Touch = 1.0f;

struct Label {
    const Text* text;
    size_t order;  // in the draw list
    UIRect box;
    std::vector<UIRect> glyphs;
    UIRect bounds;
};

UIRect Normalised(Vec2 a, Vec2 b) {
    return UIRect::MinMax(glm::min(a, b), glm::max(a, b));
}

UIRect Union(const UIRect& a, const UIRect& b) {
    return UIRect::MinMax(glm::min(a.Min(), b.Min()), glm::max(a.Max(), b.Max()));
}

bool Overlap(const UIRect& a, const UIRect& b, float by) {
    return std::min(a.XMax(), b.XMax()) - std::max(a.X, b.X) > by &&
           std::min(a.YMax(), b.YMax()) - std::max(a.Y, b.Y) > by;
}

std::string Quote(const Text* t) {
    std::string s = t->GetText();
    for (char& c : s)
        if (c == '\n') c = '/';
    if (s.size() > 60) {
        size_t cut = 60;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
        s = s.substr(0, cut) + "…";
    }
    return "«" + s + "»";
}

std::string Where(const Object* o) {
    std::string path;
    for (; o; o = o->Parent()) path = path.empty() ? o->name : o->name + "/" + path;
    return path;
}

std::string Where(const Text* t) {
    return Where(t->GetObject());
}

std::string Px(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

struct Drawn {
    const Object* object;
    bool image;
    float alpha;
    UIRect rect;  // on screen, clipped
};

struct DrawList {
    std::vector<Drawn> drawn;
    std::unordered_map<const Object*, size_t> at;
    UIRect screen;
};

bool Covers(const UIRect& r, const UIRect& screen) {
    return r.X <= screen.X + 0.5f && r.Y <= screen.Y + 0.5f && r.XMax() >= screen.XMax() - 0.5f &&
           r.YMax() >= screen.YMax() - 0.5f;
}

// Whether a dimmer of b's layer over the whole screen (a sibling of one of b's ancestors) is
// drawn between the draw-list entries at first and at second (b's).
bool DimmedBetween(size_t first, const Object* b, size_t second, const DrawList& list) {
    for (size_t k = first + 1; k < second; ++k) {
        const Drawn& d = list.drawn[k];
        if (!d.image || d.alpha < 0.2f || !Covers(d.rect, list.screen)) continue;
        for (const Object* o = b; o; o = o->Parent())
            if (o->Parent() && o->Parent() == d.object->Parent()) return true;
    }
    return false;
}

// Whether the overlap of a (drawn first) and b is a dialog's doing: b lies on an opaque panel
// of its own, which holds the overlapping glyphs, and a dimmer over the whole screen is drawn
// between the two.
bool OnDialogOver(const Label& a, const Label& b, const DrawList& list) {
    const Object* panel = nullptr;
    for (const Object* o = b.text->GetObject()->Parent(); o && !panel; o = o->Parent()) {
        auto it = list.at.find(o);
        if (it == list.at.end() || it->second <= a.order) continue;
        const Drawn& d = list.drawn[it->second];
        if (d.image && d.alpha >= 0.9f) panel = o;
    }
    if (!panel) return false;
    const UIRect area = list.drawn[list.at.at(panel)].rect;
    for (const UIRect& ga : a.glyphs)
        for (const UIRect& gb : b.glyphs)
            if (Overlap(ga, gb, Touch) && !Overlap(UIRect::Intersect(ga, gb), area, -Touch))
                return false;
    return DimmedBetween(a.order, b.text->GetObject(), b.order, list);
}

std::string Name(const Object* button) {
    const Text* t = button->GetInChildren<Text>();
    return "«" + (t && !t->GetText().empty() ? t->GetText() : button->name) + "»";
}

bool Within(const Object* o, const Object* ancestor) {
    for (; o; o = o->Parent())
        if (o == ancestor) return true;
    return false;
}

}  // namespace

std::vector<LayoutProblem> CheckLayout(float minAlpha) {
    std::vector<Label> labels;
    DrawList list;
    for (Canvas* canvas : Canvas::Sorted()) {
        // Laid out again now: the last pass may hold graphics destroyed since.
        canvas->UpdateLayout();
        list.screen = UIRect{0, 0, canvas->ScreenSize().x, canvas->ScreenSize().y};
        for (const Canvas::Entry& e : canvas->Entries()) {
            const RectTransform* rt = e.graphic->Rect();
            UIRect r = rt->ScreenRect();
            if (e.clipped) r = UIRect::Intersect(r, e.clip);
            list.at[e.graphic->GetObject()] = list.drawn.size();
            list.drawn.push_back({e.graphic->GetObject(),
                                  dynamic_cast<const Image*>(e.graphic) != nullptr, e.mul.a, r});
            const Text* t = dynamic_cast<const Text*>(e.graphic);
            if (!t || e.mul.a < minAlpha || t->GetText().empty()) continue;
            Label l{t, list.drawn.size() - 1, t->Rect()->ScreenRect(), {}, {}};
            for (const LaidGlyph& g : t->Layout().Glyphs) {
                UIRect r = Normalised(e.offset + e.scale * g.Min, e.offset + e.scale * g.Max);
                if (e.clipped) r = UIRect::Intersect(r, e.clip);
                if (r.Width <= 0.5f || r.Height <= 0.5f) continue;
                l.bounds = l.glyphs.empty() ? r : Union(l.bounds, r);
                l.glyphs.push_back(r);
            }
            if (!l.glyphs.empty()) labels.push_back(std::move(l));
        }
    }

    std::vector<LayoutProblem> out;
    for (const Label& l : labels) {
        if (l.text->Layout().BrokeWord)
            out.push_back(
                {Quote(l.text) + " breaks a word between letters (" + Where(l.text) + ")"});
        const UIRect& b = l.bounds;
        const float left = l.box.X - b.X, right = b.XMax() - l.box.XMax();
        const float below = l.box.Y - b.Y, above = b.YMax() - l.box.YMax();
        if (std::max({left, right, below, above}) > Slack)
            out.push_back({Quote(l.text) + " leaves its box (" + Where(l.text) + ") by " +
                           Px(std::max(left, right)) + " px across, " + Px(std::max(below, above)) +
                           " px up or down"});
    }
    // Two buttons on top of each other: a press may land on the wrong one, and the upper hides
    // the lower's label. One on a dialog over a dimmed screen is the dialog's, as for labels.
    std::vector<size_t> buttons;
    for (size_t k = 0; k < list.drawn.size(); ++k) {
        const Drawn& d = list.drawn[k];
        if (d.image && d.alpha >= minAlpha && d.rect.Width > 0.5f && d.rect.Height > 0.5f &&
            d.object->Get<Button>())
            buttons.push_back(k);
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        for (size_t j = i + 1; j < buttons.size(); ++j) {
            const Drawn &a = list.drawn[buttons[i]], &b = list.drawn[buttons[j]];
            if (!Overlap(a.rect, b.rect, Touch) || Within(b.object, a.object) ||
                DimmedBetween(buttons[i], b.object, buttons[j], list))
                continue;
            out.push_back({"button " + Name(b.object) + " (" + Where(b.object) +
                           ") is drawn over button " + Name(a.object) + " (" + Where(a.object) +
                           ")"});
        }
    }

    for (size_t i = 0; i < labels.size(); ++i) {
        for (size_t j = i + 1; j < labels.size(); ++j) {
            const Label &a = labels[i], &b = labels[j];
            if (!Overlap(a.bounds, b.bounds, Touch)) continue;
            bool hit = false;
            for (const UIRect& ga : a.glyphs) {
                for (const UIRect& gb : b.glyphs)
                    if ((hit = Overlap(ga, gb, Touch))) break;
                if (hit) break;
            }
            if (hit && !OnDialogOver(a, b, list))
                out.push_back({Quote(b.text) + " (" + Where(b.text) + ") is drawn over " +
                               Quote(a.text) + " (" + Where(a.text) + ")"});
        }
    }
    return out;
}

std::string Describe(const std::vector<LayoutProblem>& problems) {
    std::string s;
    for (const LayoutProblem& p : problems) s += "  " + p.What + "\n";
    return s;
}

}  // namespace tw
