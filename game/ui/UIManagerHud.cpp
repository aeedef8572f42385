// The HUD: hold controls, score lines, hint, toggles, the replay button, popups and the
// tutorial box.
#include <algorithm>
#include <string>

#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "game/core/MapInfo.h"
#include "game/progress/ScoreSystem.h"
#include "game/ui/HoldButton.h"
#include "game/ui/PopupFx.h"
#include "game/ui/RunActions.h"
#include "game/ui/UIFactory.h"
#include "game/ui/UIManager.h"

namespace tw {
namespace {

// tag followed by n, built by appending: GCC 12 at -O3 takes a short literal put in front of a
// temporary string for an overlapping copy (a false -Wrestrict) and fails the build.
std::string Tagged(const char* tag, int n) {
    std::string s = tag;
    s += std::to_string(n);
    return s;
}

constexpr float TutorialPadTop = 62, TutorialPadBottom = 18, TutorialMinHeight = 190;
// The hold controls keep to bands this part of the screen's width wide (at most their
// own widths): the middle stays the track's.
constexpr float ControlBand = 0.2f, ControlMinWidth = 250;
constexpr float Margin = 24, Gap = 16;

float ControlWidth(float screenWidth) {
    return std::clamp(ControlBand * screenWidth, ControlMinWidth, 340.0f);
}

struct HoldPlace {
    Ctl c;
    Tx label;
    std::optional<Tx> sub;
    Vec2 anchor, pos, size;
};
const HoldPlace Holds[] = {
    {Ctl::Arch, Tx::HoldArch, Tx::HoldArchSub, {1, 0}, {-24, 588}, {340, 220}},
    {Ctl::Tuck, Tx::HoldTuck, Tx::HoldTuckSub, {1, 0}, {-24, 268}, {340, 300}},
    {Ctl::Straight, Tx::HoldStraight, Tx::HoldStraightSub, {1, 0}, {-24, 24}, {340, 224}},
    {Ctl::Twist, Tx::HoldTwist, Tx::HoldTwistSub, {0, 0}, {24, 488}, {340, 240}},
    {Ctl::Grab, Tx::HoldGrab, Tx::HoldGrabSub, {0, 0}, {24, 164}, {340, 304}},
    {Ctl::Reset, Tx::HoldReset, std::nullopt, {0, 0}, {24, 24}, {220, 120}},
};

}  // namespace

void UIManager::BuildHud() {
    hud = MakeScreen("HUD");

    Button* pause =
        UIFactory::MakeButton(hud, "II", Color(1, 1, 1, 0.9f), Black, 44, [this] { gm->Pause(); });
    if (auto* img = dynamic_cast<Image*>(pause->TargetGraphic())) {
        img->SetSprite(UIFactory::Circle());
        img->SetType(Image::Type::Simple);
    }
    pauseBtn = pause->GetObject()->Get<RectTransform>();
    UIFactory::Place(pauseBtn, Vec2(0, 1), Vec2(24, -20), Vec2(108, 108));

    scoreText = UIFactory::Label(hud, Texts::Format(Tx::Score, {"0"}), 50, Ink,
                                 TextAnchor::UpperLeft, FontStyle::Bold);
    UIFactory::AddOutline(scoreText, Color(0, 0, 0, 0.55f), 3);
    UIFactory::Place(scoreText->Rect(), Vec2(0, 1), Vec2(150, -24), Vec2(700, 70));
    pendingText =
        UIFactory::Label(hud, "", 38, ScoreSystem::Gold, TextAnchor::UpperLeft, FontStyle::Bold);
    UIFactory::AddOutline(pendingText, Color(0, 0, 0, 0.55f), 3);
    UIFactory::Place(pendingText->Rect(), Vec2(0, 1), Vec2(150, -88), Vec2(700, 56));
    mapNameText = UIFactory::Label(hud, "", 32, Color(1, 1, 1, 0.85f), TextAnchor::MiddleCenter,
                                   FontStyle::Bold);
    UIFactory::AddOutline(mapNameText, Color(0, 0, 0, 0.45f), 2);
    mapNameText->SetEllipsis(true);
    UIFactory::Place(mapNameText->Rect(), Vec2(0.5f, 1), Vec2(0, -26), Vec2(700, 50));

    freeToggles = UIFactory::Rect("FreeToggles", hud);
    UIFactory::Stretch(freeToggles, 0, 0, 0, 0);
    RectTransform* slow = Btn(freeToggles, "", Btn2, Ink, 28, [this] {
        gm->CycleSlow();
        RefreshToggles();
    });
    UIFactory::Place(slow, Vec2(1, 1), Vec2(-24, -20), Vec2(340, 78));
    slowText = slow->GetObject()->GetInChildren<Text>();
    OneLine(slowText, 18);
    RectTransform* moon = Btn(freeToggles, "", Btn2, Ink, 28, [this] {
        gm->CycleGravity();
        RefreshToggles();
    });
    UIFactory::Place(moon, Vec2(1, 1), Vec2(-24, -108), Vec2(340, 78));
    moonText = moon->GetObject()->GetInChildren<Text>();
    OneLine(moonText, 18);

    replayBtn = Btn(hud, Tx::ReplayButton, Color(0.85f, 0.15f, 0.2f, 0.9f), Ink, 30,
                    [this] { gm->StartReplay(); });
    UIFactory::Place(replayBtn, Vec2(1, 1), Vec2(-380, -20), Vec2(250, 78));
    replayBtn->GetObject()->SetActive(false);

    popupLayer = UIFactory::Rect("Popups", hud);
    UIFactory::Stretch(popupLayer, 0, 0, 0, 0);

    tutorialBox =
        UIFactory::Img("Tutorial", hud, Color(0.04f, 0.05f, 0.07f, 0.85f), UIFactory::Rounded());
    UIFactory::Place(tutorialBox->Rect(), Vec2(0.5f, 1), Vec2(0, -90), Vec2(1060, 190));
    tutorialStep =
        UIFactory::Label(tutorialBox, "", 26, Lime, TextAnchor::UpperLeft, FontStyle::Bold);
    UIFactory::Place(tutorialStep->Rect(), Vec2(0, 1), Vec2(28, -14), Vec2(400, 36));
    tutorialText = UIFactory::Label(tutorialBox, "", 34, Ink, TextAnchor::MiddleCenter);
    // Below the header row and the skip button: the box grows to the text (FitTutorialBox).
    UIFactory::Stretch(tutorialText->Rect(), 24, TutorialPadBottom, 24, TutorialPadTop);
    RectTransform* skip =
        Btn(tutorialBox->Rect(), Tx::Skip, Btn3, Ink, 22, [this] { gm->SkipTutorial(); });
    UIFactory::Place(skip, Vec2(1, 1), Vec2(-14, -10), Vec2(200, 44));
    tutorialBox->GetObject()->SetActive(false);

    hintBg = UIFactory::Img("HintBg", hud, Color(0, 0, 0, 0.5f), UIFactory::Rounded());
    hintBg->GetObject()->Add<RectMask>();
    UIFactory::Place(hintBg->Rect(), Vec2(0.5f, 0), Vec2(0, 30), Vec2(980, 150));
    hintText = UIFactory::Label(hintBg, "", 30, Ink, TextAnchor::MiddleCenter);
    // Narrowed between the controls on a squarer screen: smaller before it is cut.
    hintText->SetBestFit(true, 22, 30);
    hintText->SetEllipsis(true);
    UIFactory::Stretch(hintText->Rect(), 24, 10, 24, 10);

    for (const HoldPlace& h : Holds) HoldControl(h.c, h.label, h.sub, h.anchor, h.pos, h.size);
}

void UIManager::FitHud() {
    const UIRect area = safe->Rect();
    const Vec2 now(area.Width, area.Height);
    if (now != hudFittedFor && area.Width > 0) {
        hudFittedFor = now;
        // Controls narrowed to the side bands; the hint fits between them.
        const float band = ControlWidth(area.Width);
        for (const HoldPlace& h : Holds)
            if (HoldButton* b = Hold(h.c))
                RectTransform::Of(b->GetObject())->SizeDelta =
                    Vec2(h.size.x * band / 340.0f, h.size.y);
        hintBg->Rect()->SizeDelta =
            Vec2(std::min(980.0f, area.Width - 2 * (Margin + band + Gap)), 150);
    }

    // The replay button keeps its place unless the track's name reaches it; then it takes
    // the toggles' corner (the tutorial has none) or the place under the pause button.
    if (nameMeasured != mapNameText->GetText()) {
        // Measured once per name, laid out in its widest box.
        nameMeasured = mapNameText->GetText();
        mapNameText->Rect()->SizeDelta = Vec2(700, 50);
        root->GetObject()->Get<Canvas>()->UpdateLayout();
        nameWidth = mapNameText->Layout().Size.x;
    }
    const float nameHalf = 0.5f * std::min(nameWidth, 700.0f);
    const bool toggles = freeToggles->GetObject()->ActiveSelf();
    const bool clash = area.Width / 2 + nameHalf + 2 * Gap > area.Width - 380 - 250 - Gap;
    if (!clash) {
        UIFactory::Place(replayBtn, Vec2(1, 1), Vec2(-380, -20), Vec2(250, 78));
    } else if (!toggles) {
        UIFactory::Place(replayBtn, Vec2(1, 1), Vec2(-24, -20), Vec2(250, 78));
    } else {
        UIFactory::Place(replayBtn, Vec2(0, 1), Vec2(24, -156), Vec2(250, 78));
    }
    // The name takes the top row's middle between the score and what is on the right; a
    // name too long for it is cut with "…".
    float left = 150 + scoreText->Layout().Size.x + Gap;
    float right = area.Width - Margin;
    if (toggles) right = area.Width - Margin - 340 - Gap;
    if (replayBtn->GetObject()->ActiveSelf() && replayBtn->AnchorMin.x > 0.5f)
        right = std::min(right, area.Width + replayBtn->AnchoredPosition.x - 250 - Gap);
    left = std::max(left, area.Width / 2 - 350);
    right = std::min(right, area.Width / 2 + 350);
    // Centred on the screen when the room allows, else in the middle of the room.
    const float half = std::min(area.Width / 2 - left, right - area.Width / 2);
    const bool centred = half >= nameHalf + Gap;
    const float width = centred ? 2 * half : std::max(right - left, 0.0f);
    const float x = centred ? 0 : (left + right) / 2 - area.Width / 2;
    UIFactory::Place(mapNameText->Rect(), Vec2(0.5f, 1), Vec2(x, -26), Vec2(width, 50));
}

void UIManager::FitTutorialBox() {
    if (!tutorialBox->GetObject()->ActiveSelf()) return;
    RectTransform* box = tutorialBox->Rect();
    const UIRect area = safe->Rect();
    // Below the replay button where the two would meet.
    float top = 90;
    if (replayBtn->GetObject()->ActiveSelf()) {
        const float rx = replayBtn->AnchorMin.x * area.Width + replayBtn->AnchoredPosition.x;
        const float rl = rx - replayBtn->Pivot.x * replayBtn->SizeDelta.x;
        const float bl = (area.Width - box->SizeDelta.x) / 2;
        if (rl < bl + box->SizeDelta.x && rl + replayBtn->SizeDelta.x > bl)
            top = std::max(top, -replayBtn->AnchoredPosition.y + replayBtn->SizeDelta.y + 8);
    }
    box->AnchoredPosition = Vec2(0, -top);
    if (!tutorialFit) return;
    // The step's text wraps at the box's width; the box takes the text's height. The praise
    // that replaces it for a moment keeps the step's box.
    tutorialFit = false;
    root->GetObject()->Get<Canvas>()->UpdateLayout();
    const float h = tutorialText->Layout().Size.y;
    box->SizeDelta = Vec2(std::min(1060.0f, area.Width - 20),
                          std::max(TutorialMinHeight, h + TutorialPadTop + TutorialPadBottom + 12));
}

void UIManager::StackPopups() {
    std::erase_if(popups, [](const Ref<PopupFx>& p) { return !p; });
    if (popups.empty()) return;
    // In the popup layer's units, from its bottom. The stack may not reach the HUD's top
    // row, the tutorial box or the toast above it, nor the hint below it.
    const UIRect layer = popupLayer->ScreenRect();
    const float k = root->GetObject()->Get<Canvas>()->ScaleFactor();
    const float height = popupLayer->Rect().Height;
    if (k <= 0 || height <= 0) return;
    auto toLayer = [&](const UIRect& r) {
        return UIRect{(r.X - layer.X) / k, (r.Y - layer.Y) / k, r.Width / k, r.Height / k};
    };
    const float base = 0.6f * height;
    float ceiling = height, floor = 0;
    above.clear();
    below.clear();
    auto add = [&](const RectTransform* rt) {
        if (!rt || !rt->GetObject()->ActiveInHierarchy()) return;
        const UIRect r = toLayer(rt->ScreenRect());
        (r.Center().y > base ? above : below).push_back(r);
    };
    add(tutorialBox->Rect());
    add(replayBtn);
    add(mapNameText->Rect());
    add(pendingText->GetText().empty() ? nullptr : pendingText->Rect());
    add(scoreText->Rect());
    add(freeToggles->GetObject()->ActiveSelf() ? RectTransform::Of(slowText->GetObject()->Parent())
                                               : nullptr);
    add(freeToggles->GetObject()->ActiveSelf() ? RectTransform::Of(moonText->GetObject()->Parent())
                                               : nullptr);
    if (toast.bg->GetObject()->ActiveSelf()) add(toast.bg->Rect());
    if (hintBg->GetObject()->ActiveSelf()) add(hintBg->Rect());

    // Newest first, each one's real height, at its scale of the moment.
    using Item = StackItem;
    std::vector<Item>& items = stack;
    items.clear();
    const float gap = 10;
    for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
        PopupFx* fx = it->Get();
        const Text* t = fx->GetObject()->Get<Text>();
        const float s = fx->GetObject()->LocalScale().y;
        const Vec2 size = t->Layout().Size * s;
        Item i{fx, base + fx->Rise(), size.y + 8, height, 0};
        i.left = 0.5f * layer.Width / k - size.x / 2;
        i.right = i.left + size.x;
        if (!items.empty()) {
            const Item& n = items.back();
            i.y = std::max(i.y, n.y + (n.h + i.h) / 2 + gap);
        }
        items.push_back(i);
    }
    auto spans = [](const Item& i, const UIRect& r) {
        return std::min(i.right, r.XMax()) > std::max(i.left, r.X);
    };
    for (const UIRect& r : above)
        for (const Item& i : items)
            if (spans(i, r)) ceiling = std::min(ceiling, r.Y - gap);
    for (const UIRect& r : below)
        for (const Item& i : items)
            if (spans(i, r)) floor = std::max(floor, r.YMax() + gap);
    // Too tall for the room above: the whole stack moves down as far as the room below
    // lets it; what still does not fit (the oldest) leaves early.
    const Item& top = items.back();
    const float over = top.y + top.h / 2 - ceiling;
    if (over > 0) {
        const float room = std::max(0.0f, items.front().y - items.front().h / 2 - floor);
        const float shift = std::min(over, room);
        for (Item& i : items) i.y -= shift;
    }
    for (size_t n = 0; n < items.size(); ++n) {
        Item& i = items[n];
        if (n > 0 && i.y + i.h / 2 > ceiling) {
            Object* o = i.fx->GetObject();
            o->SetActive(false);
            o->GetScene()->Destroy(o);
            continue;
        }
        i.fx->SetLift(i.y - base - i.fx->Rise());
    }
    std::erase_if(popups,
                  [](const Ref<PopupFx>& p) { return !p || !p->GetObject()->ActiveSelf(); });
}

void UIManager::HoldControl(Ctl c, Tx label, std::optional<Tx> sub, Vec2 anchor, Vec2 pos,
                            Vec2 size) {
    // Named after the Russian label in every language.
    Image* bg = UIFactory::Img(Texts::Get(label, Lang::Ru), hud, Color(0.05f, 0.06f, 0.08f, 0.35f),
                               UIFactory::Rounded(), true);
    auto* hold = bg->GetObject()->Add<HoldButton>();
    hold->Bg = Ref<Image>(bg);
    hold->Control = c;
    holds[c] = hold;
    UIFactory::Place(bg->Rect(), anchor, pos, size);
    Text* main =
        Say(UIFactory::Label(bg, "", 36, Ink, TextAnchor::MiddleCenter, FontStyle::Bold), label);
    UIFactory::AddOutline(main, Color(0, 0, 0, 0.4f), 2);
    OneLine(main, 22);
    hold->Label = Ref<Text>(main);
    if (!sub) {
        UIFactory::Stretch(main->Rect(), 8, 8, 8, 8);
    } else {
        UIFactory::Frac(main->Rect(), Vec2(0.04f, 0.38f), Vec2(0.96f, 0.85f));
        Text* s =
            Say(UIFactory::Label(bg, "", 20, Color(1, 1, 1, 0.7f), TextAnchor::UpperCenter), *sub);
        UIFactory::Frac(s->Rect(), Vec2(0.05f, 0.08f), Vec2(0.95f, 0.38f));
        hold->Sub = Ref<Text>(s);
    }
}

// Returns null for a control that was not built. The highlight loops dereference each stored
// pointer, so the map must never hold a null.
HoldButton* UIManager::Hold(Ctl c) const {
    auto it = holds.find(c);
    return it == holds.end() ? nullptr : it->second;
}

void UIManager::ShowHint(const std::string& text) {
    if (!hintText) return;
    hintText->SetText(text);
    hintTimer = 9;
    hintFade = 1;
    SetHintAlpha(1);
}

void UIManager::ShowHud(const MapInfo& info) {
    HideAll();
    hud->GetObject()->SetActive(true);
    hudInfo = &info;
    // A track's texts may come from the remote document: capped, and cut at their boxes.
    mapNameText->SetText(UIFactory::Capped(info.Name, UIFactory::NameMaxCharacters));
    hintText->SetText(UIFactory::Capped(info.Hint, UIFactory::RemoteTextMaxCharacters));
    hintTimer = 9;
    hintFade = 1;
    SetHintAlpha(1);
    freeToggles->GetObject()->SetActive(!info.IsTutorial);
    if (!info.IsTutorial) HideTutorial();
    RefreshToggles();
    RefreshScore(gm->RunScore());
}

void UIManager::SetHintAlpha(float a) {
    hintBg->SetColor(Color(0, 0, 0, 0.5f * a));
    hintText->SetColor(Color(1, 1, 1, a));
    // The text is a child of the box, so both disappear together once practically invisible.
    hintBg->GetObject()->SetActive(a > 0.01f);
}

void UIManager::RefreshToggles() {
    if (!gm) return;
    const std::string slow = Texts::Format(Tx::SlowMotion, {gm->SlowLabel()});
    const std::string grav = Texts::Format(Tx::Gravity, {gm->GravityLabel()});
    if (slowText) slowText->SetText(slow);
    if (moonText) moonText->SetText(grav);
    if (pauseSlowText) pauseSlowText->SetText(slow);
    if (pauseGravText) pauseGravText->SetText(grav);
}

void UIManager::RefreshScore(const ScoreSystem& s) {
    if (!scoreText) return;
    // Beside the score, how far ahead (lime) or behind (red) the ghost's banked score.
    shownLead = gm ? gm->GhostLead() : std::nullopt;
    std::string line = Texts::Format(Tx::Score, {std::to_string(s.Total())});
    if (shownLead) {
        const int lead = *shownLead;
        line += lead >= 0 ? "  <size=38><color=#B0FC0D>+" : "  <size=38><color=#FF5A50>−";
        line += std::to_string(lead >= 0 ? lead : -lead) + "</color></size>";
    }
    scoreText->SetText(line);
    if (s.Pending() > 0)
        pendingText->SetText(Tagged("+", s.Pending()) + Tagged("   x", s.Combo()));
    else if (s.Combo() >= 2)
        pendingText->SetText(Tagged("x", s.Combo()));
    else
        pendingText->SetText("");
}

void UIManager::Popup(const std::string& text, Color c) {
    if (!hud || !hud->GetObject()->ActiveInHierarchy()) return;
    std::erase_if(popups, [](const Ref<PopupFx>& p) { return !p; });
    // Older popups make room by the new one's real height (StackPopups, after the frame).
    Text* t = UIFactory::Label(popupLayer, text, 52, c, TextAnchor::MiddleCenter, FontStyle::Bold);
    UIFactory::AddOutline(t, Color(0, 0, 0, 0.65f), 3);
    // As wide as the middle between the control bands: a long name shrinks, never runs
    // under a control.
    const float band = ControlWidth(safe->Rect().Width);
    const float width = std::min(1100.0f, safe->Rect().Width - 2 * (Margin + band + Gap));
    UIFactory::Place(t->Rect(), Vec2(0.5f, 0.6f), Vec2(0, 0), Vec2(std::max(width, 200.0f), 160));
    OneLine(t, 30);
    // Centred on its anchor: the text sits at 60 % height and pops in about its middle.
    t->Rect()->Pivot = Vec2(0.5f, 0.5f);
    auto* fx = t->GetObject()->Add<PopupFx>();
    fx->Begin();
    popups.push_back(Ref<PopupFx>(fx));
}

// Popups that ended by themselves are skipped; live ones are hidden before being destroyed, so
// they do not linger over the next screen.
void UIManager::ClearPopups() {
    for (auto& p : popups)
        if (p) {
            Object* o = p->GetObject();
            o->SetActive(false);
            o->GetScene()->Destroy(o);
        }
    popups.clear();
}

// Ended popups stay in the list until the next Popup call, so the list's size would count too
// many.
int UIManager::PopupCount() const {
    int n = 0;
    for (auto& p : popups) n += p ? 1 : 0;
    return n;
}

void UIManager::ShowTutorialStep(int index, int total, const std::string& text,
                                 std::optional<Ctl> highlight) {
    tutorialBox->GetObject()->SetActive(true);
    tutorialIndex = index;
    tutorialTotal = total;
    tutorialPraised = false;
    tutorialStep->SetText(
        Texts::Format(Tx::TutorialStep, {std::to_string(index + 1), std::to_string(total)}));
    tutorialText->SetText(text);
    tutorialFit = true;
    tutorialBox->SetColor(Color(0.04f, 0.05f, 0.07f, 0.85f));
    for (auto& [c, h] : holds) h->Highlight = highlight && *highlight == c;
    hintTimer = 0;
    SetHintAlpha(0);
}

void UIManager::TutorialDone(int) {
    tutorialPraised = true;
    tutorialText->SetText("<color=#B0FC0D>" + Texts::Get(Tx::Praise) + "</color>");
    for (auto& [c, h] : holds) h->Highlight = false;
}

void UIManager::HideTutorial() {
    if (tutorialBox) tutorialBox->GetObject()->SetActive(false);
    for (auto& [c, h] : holds) h->Highlight = false;
}

}  // namespace tw
