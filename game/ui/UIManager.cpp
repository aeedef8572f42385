#include "game/ui/UIManager.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Time.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/MapInfo.h"
#include "game/progress/Mission.h"
#include "game/progress/Tutorial.h"
#include "game/ui/HoldButton.h"
#include "game/ui/PanelIn.h"
#include "game/ui/PopupFx.h"
#include "game/ui/RunActions.h"
#include "game/ui/SafeArea.h"
#include "game/ui/UIFactory.h"

namespace tw {

const Color UIManager::Ink{0.96f, 0.96f, 0.96f, 1};
const Color UIManager::Black{0.04f, 0.04f, 0.05f, 1};
const Color UIManager::Btn2{0.17f, 0.18f, 0.21f, 1};
const Color UIManager::Btn3{0.24f, 0.25f, 0.29f, 1};
const Color UIManager::Gray{0.66f, 0.68f, 0.72f, 1};
// The rich-text labels spell this same colour as #B0FC0D: 0.69 * 255 is about 176 (B0), 0.99 * 255
// about 252 (FC), 0.05 * 255 about 13 (0D). Change both together.
const Color UIManager::Lime{0.69f, 0.99f, 0.05f, 1};
const Color UIManager::Card{0.07f, 0.07f, 0.08f, 0.94f};
const Color UIManager::Dim{0.02f, 0.02f, 0.04f, 0.65f};
const Color UIManager::StarOn{1, 0.8f, 0.15f, 1};
const Color UIManager::StarOff{0.3f, 0.31f, 0.35f, 1};

void UIManager::Init(RunActions* g) {
    gm = g;
    root = UIFactory::Rect("UI", GetObject());
    auto* canvas = root->GetObject()->Add<Canvas>();
    canvas->SortingOrder = 10;
    auto* scaler = root->GetObject()->Add<CanvasScaler>();
    scaler->UiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->ReferenceResolution = {1920, 1080};
    // Scaling follows the height, so a layout has 1080 units vertically while its width varies
    // with the aspect ratio: 1920 at 16:9 but 1440 at 4:3. That is why dialogs need FitPanels.
    scaler->MatchWidthOrHeight = 1;
    root->GetObject()->Add<GraphicRaycaster>();

    // Must exist before the build steps below, because MakeScreen, BuildToast and BuildNotice
    // parent to it.
    safe = UIFactory::Rect("Safe", root);
    UIFactory::Stretch(safe, 0, 0, 0, 0);
    safe->GetObject()->Add<SafeArea>();

    BuildMenu();
    BuildMapSelect();
    BuildHud();
    BuildPause();
    BuildResults();
    BuildSkins();
    BuildTasks();
    BuildSettings();
    BuildHelp();
    BuildReplay();
    BuildToast();
    BuildNotice();
    BuildNav();
}

// The name is also the key that Screen() compares, so it has to be unique among the screens.
RectTransform* UIManager::MakeScreen(const std::string& name) {
    RectTransform* rt = UIFactory::Rect(name, safe);
    UIFactory::Stretch(rt, 0, 0, 0, 0);
    rt->GetObject()->SetActive(false);
    return rt;
}

RectTransform* UIManager::Panel(RectTransform* parent, Vec2 size) {
    // The dimmer belongs to the screen, beside the dialog: it covers the whole window at every
    // shape, while only the dialog shrinks to fit (FitPanels) a screen narrower than the 16:9
    // one it is drawn for.
    Image* dim = UIFactory::Img("Dim", parent, Dim, nullptr, true);
    UIFactory::Stretch(dim->Rect(), -200, -200, -200, -200);
    RectTransform* fit = UIFactory::Rect("Fit", parent);
    UIFactory::Stretch(fit, 0, 0, 0, 0);
    fits.push_back({fit, size});
    // Opaque: nothing of the screen below shows through the dialog's text.
    Image* panel =
        UIFactory::Img("Panel", fit, Color(Card.r, Card.g, Card.b, 1), UIFactory::Rounded(), true);
    UIFactory::Place(panel->Rect(), Vec2(0.5f, 0.5f), Vec2(0, 0), size);
    panel->GetObject()->Add<PanelIn>();
    return panel->Rect();
}

Text* UIManager::StarsPill(RectTransform* parent, Vec2 anchor, Vec2 pos) {
    Image* pill = UIFactory::Img("Stars", parent, Color(0, 0, 0, 0.55f), UIFactory::Rounded());
    UIFactory::Place(pill->Rect(), anchor, pos, Vec2(230, 84));
    Image* star = UIFactory::Img("Star", pill, StarOn, UIFactory::Star());
    UIFactory::Place(star->Rect(), Vec2(0, 0.5f), Vec2(18, 0), Vec2(58, 58));
    Text* t = UIFactory::Label(pill, "0", 44, Ink, TextAnchor::MiddleLeft, FontStyle::Bold);
    UIFactory::Place(t->Rect(), Vec2(0, 0.5f), Vec2(90, 0), Vec2(130, 70));
    return t;
}

RectTransform* UIManager::Btn(const Component* parent, const std::string& label, Color bg, Color fg,
                              float size, std::function<void()> action) {
    Button* b = UIFactory::MakeButton(parent, label, bg, fg, size, std::move(action));
    // The installed face may be wider than the one the layout was drawn for: a label shrinks
    // rather than breaking a word over two lines.
    if (Text* t = b->GetObject()->GetInChildren<Text>())
        t->SetBestFit(true, static_cast<int>(size * 0.6f), static_cast<int>(size));
    return b->GetObject()->Get<RectTransform>();
}

RectTransform* UIManager::Btn(const Component* parent, Tx label, Color bg, Color fg, float size,
                              std::function<void()> action) {
    RectTransform* b = Btn(parent, Texts::Get(label, Lang::Ru), bg, fg, size, std::move(action));
    Say(b->GetObject()->GetInChildren<Text>(), label);
    return b;
}

Text* UIManager::Say(Text* t, std::function<std::string()> text) {
    if (!t) return t;
    t->SetText(text());
    // Rebuilt lists (the skin tabs) leave their labels behind.
    std::erase_if(said, [](const auto& s) { return !s.first; });
    said.emplace_back(Ref<Text>(t), std::move(text));
    return t;
}

Text* UIManager::Say(Text* t, Tx key) {
    return Say(t, [key] { return Texts::Get(key); });
}

void UIManager::Relabel() {
    std::erase_if(said, [](const auto& s) { return !s.first; });
    for (auto& [t, text] : said) t->SetText(text());
    // The menu's small row finds its shared size again for the new labels.
    menuRowFor = Vec3(0.0f);
    RefreshMenu();
    RefreshToggles();
    if (gm) RefreshScore(gm->RunScore());
    if (mapSelect->GetObject()->ActiveSelf()) RebuildCards();
    if (skins->GetObject()->ActiveSelf()) RebuildSkins();
    if (tasks->GetObject()->ActiveSelf()) RebuildTasks();
    if (results->GetObject()->ActiveSelf()) ResultsTexts();
    if (replayScreen->GetObject()->ActiveSelf()) RefreshReplay();
    if (hud->GetObject()->ActiveSelf() && hudInfo) {
        mapNameText->SetText(UIFactory::Capped(hudInfo->Name, UIFactory::NameMaxCharacters));
        hintText->SetText(UIFactory::Capped(hudInfo->Hint, UIFactory::RemoteTextMaxCharacters));
    }
    if (tutorialBox->GetObject()->ActiveSelf() && tutorialIndex >= 0) {
        const auto& steps = Tutorial::Steps();
        if (tutorialPraised)
            TutorialDone(tutorialIndex);
        else if (tutorialIndex < static_cast<int>(steps.size()))
            ShowTutorialStep(tutorialIndex, tutorialTotal, steps[tutorialIndex].Text,
                             steps[tutorialIndex].Highlight);
    }
}

// The font size at the time of the call becomes the upper limit, so set the size first. Null is
// accepted because callers pass on the result of a child search.
void UIManager::OneLine(Text* t, int minSize) {
    if (!t) return;
    t->SetHorizontalOverflow(Text::HorizontalOverflow::Overflow);
    t->SetBestFit(true, minSize, static_cast<int>(t->FontSize()));
}

void UIManager::DestroyChildren(RectTransform* rt) {
    // Iterates over a copy, so that destroying a child cannot disturb the loop. Deactivating first
    // takes the old entries off the screen at once, whenever the destruction itself happens.
    for (Object* c : std::vector<Object*>(rt->GetObject()->Children())) {
        c->SetActive(false);
        c->GetScene()->Destroy(c);
    }
}

RectTransform* UIManager::Screen(const std::string& name) const {
    for (RectTransform* s :
         {menu, mapSelect, hud, pause, results, skins, tasks, settings, help, replayScreen})
        if (s && s->GetObject()->name == name) return s;
    return nullptr;
}

// Popups belong to the HUD and go with it; toast and notice are left running.
void UIManager::HideAll() {
    for (RectTransform* s :
         {menu, mapSelect, hud, pause, results, help, skins, tasks, settings, replayScreen})
        if (s) s->GetObject()->SetActive(false);
    ClearPopups();
}

// Closes at most one thing per call. Help, tasks and settings are simply hidden, which uncovers
// whatever is active beneath, and the menu is refreshed because its stars and badges may have
// changed. Skins has to go through ShowMenu to bring the menu back.
bool UIManager::CloseOverlay() {
    for (RectTransform* s : {help, tasks, settings}) {
        if (s && s->GetObject()->ActiveSelf()) {
            s->GetObject()->SetActive(false);
            RefreshMenu();
            return true;
        }
    }
    if (skins && skins->GetObject()->ActiveSelf()) {
        ShowMenu();
        return true;
    }
    return false;
}

void UIManager::BuildToast() {
    toast.home = Vec2(0, -150);
    toast.size = Vec2(900, 90);
    toast.bgColor = Lime;
    toast.textColor = Black;
    toast.minText = 20;
    toast.bg = UIFactory::Img("Toast", safe, Lime, UIFactory::Rounded());
    UIFactory::Place(toast.bg->Rect(), Vec2(0.5f, 1), toast.home, toast.size);
    toast.text =
        UIFactory::Label(toast.bg, "", 34, Black, TextAnchor::MiddleCenter, FontStyle::Bold);
    OneLine(toast.text, 20);
    UIFactory::Stretch(toast.text->Rect(), 20, 6, 20, 6);
    toast.bg->GetObject()->SetActive(false);
}

void UIManager::MissionToast(const Mission& m) {
    ShowFloating(toast,
                 Texts::Format(Tx::TaskToast, {Texts::Get(m.Title), std::to_string(m.Reward)}));
}

const std::string& UIManager::ToastText() const {
    return toast.text->GetText();
}

bool UIManager::ToastVisible() const {
    return toast.bg && toast.bg->GetObject()->ActiveSelf();
}

void UIManager::BuildNotice() {
    notice.home = Vec2(0, 200);
    notice.size = Vec2(1100, 80);
    notice.bgColor = Color(0, 0, 0, 0.8f);
    notice.textColor = Ink;
    notice.bg = UIFactory::Img("Notice", safe, notice.bgColor, UIFactory::Rounded());
    UIFactory::Place(notice.bg->Rect(), Vec2(0.5f, 0), notice.home, notice.size);
    notice.text = UIFactory::Label(notice.bg, "", 30, Ink, TextAnchor::MiddleCenter);
    UIFactory::Stretch(notice.text->Rect(), 20, 6, 20, 6);
    notice.bg->GetObject()->SetActive(false);
}

void UIManager::Notice(const std::string& text) {
    ShowFloating(notice, text);
}

void UIManager::ShowFloating(Floating& f, const std::string& text) {
    f.text->SetText(text);
    f.timer = 3;
    f.bg->SetColor(Color(f.bgColor.r, f.bgColor.g, f.bgColor.b, 0));
    f.text->SetColor(Color(f.textColor.r, f.textColor.g, f.textColor.b, 0));
    // Placed (or kept waiting) after this frame's screens are up, in LateUpdate.
    f.waiting = true;
    f.bg->GetObject()->SetActive(false);
}

namespace {

bool Overlaps(const UIRect& a, const UIRect& b) {
    return std::min(a.XMax(), b.XMax()) > std::max(a.X, b.X) &&
           std::min(a.YMax(), b.YMax()) > std::max(a.Y, b.Y);
}

bool Within(const Object* o, const Object* root) {
    for (; o; o = o->Parent())
        if (o == root) return true;
    return false;
}

// What a floating text must not lie on, in screen pixels: every drawn text's glyphs, and
// (when withButtons) every button's face.
void Obstacles(Canvas& canvas, const Object* skip, const Object* popups, bool withButtons,
               std::vector<UIRect>& out) {
    out.clear();
    for (const Canvas::Entry& e : canvas.Entries()) {
        const Object* o = e.graphic->GetObject();
        if (e.mul.a < 0.05f || Within(o, skip) || Within(o, popups)) continue;
        if (const auto* t = dynamic_cast<const Text*>(e.graphic)) {
            if (t->GetText().empty()) continue;
            bool any = false;
            Vec2 lo(0.0f), hi(0.0f);
            for (const LaidGlyph& g : t->Layout().Glyphs) {
                const Vec2 a = e.offset + e.scale * g.Min, b = e.offset + e.scale * g.Max;
                const Vec2 mn = glm::min(a, b), mx = glm::max(a, b);
                lo = any ? glm::min(lo, mn) : mn;
                hi = any ? glm::max(hi, mx) : mx;
                any = true;
            }
            if (!any) continue;
            UIRect r = UIRect::MinMax(lo, hi);
            if (e.clipped) r = UIRect::Intersect(r, e.clip);
            if (r.Width > 0.5f && r.Height > 0.5f) out.push_back(r);
        } else if (withButtons) {
            const auto* b = o->Get<Button>();
            if (b && b->TargetGraphic() == e.graphic) {
                UIRect r = e.graphic->Rect()->ScreenRect();
                if (e.clipped) r = UIRect::Intersect(r, e.clip);
                out.push_back(r);
            }
        }
    }
}

}  // namespace

void UIManager::PlaceFloating(Floating& f, const Floating& other) {
    Canvas* canvas = root->GetObject()->Get<Canvas>();
    RectTransform* rt = f.bg->Rect();
    const UIRect area = safe->ScreenRect();
    const float k = canvas->ScaleFactor();
    if (area.Width <= 0 || k <= 0) return;
    // Never wider than the screen; narrowed (its text shrinks) to fit between the sides.
    const float full = std::min(f.size.x, safe->Rect().Width - 24);
    const float gap = 8 * k;
    const bool fromTop = rt->AnchorMin.y > 0.5f;
    const bool shown = f.bg->GetObject()->ActiveSelf();
    const Object* popups = popupLayer ? popupLayer->GetObject() : nullptr;
    auto blocked = [&](const UIRect& r, const std::vector<UIRect>& obstacles) {
        const UIRect near{r.X - gap, r.Y - gap, r.Width + 2 * gap, r.Height + 2 * gap};
        for (const UIRect& o : obstacles)
            if (Overlaps(near, o)) return true;
        return other.bg->GetObject()->ActiveSelf() &&
               Overlaps(near, other.bg->Rect()->ScreenRect());
    };
    std::vector<UIRect>& texts = obstacles;
    Obstacles(*canvas, f.bg->GetObject(), popups, false, texts);
    if (shown && !blocked(rt->ScreenRect(), texts)) return;  // still free where it is

    // The free place nearest to its own: first clear of buttons too, then of texts only.
    std::vector<UIRect>& all = obstaclesAll;
    Obstacles(*canvas, f.bg->GetObject(), popups, true, all);
    // Narrowed no further than its text fits at its smallest size.
    float narrow = full, least = full;
    if (f.minText > 0) {
        least =
            std::min(full, 1.12f * f.text->PreferredSize().x * f.minText / f.text->FontSize() + 48);
        narrow = std::clamp(0.55f * safe->Rect().Width, least, full);
    }
    const std::pair<float, const std::vector<UIRect>*> tries[] = {
        {full, &all},   {narrow, &all},   {least, &all},
        {full, &texts}, {narrow, &texts}, {least, &texts}};
    for (const auto& [width, obstacles] : tries) {
        const Vec2 px = Vec2(width, f.size.y) * k;
        const float y0 = fromTop ? area.YMax() + f.home.y * k - px.y : area.Y + f.home.y * k;
        // Centred, else against the left or the right edge.
        const float xs[] = {area.X + (area.Width - px.x) / 2, area.X + gap,
                            area.XMax() - gap - px.x};
        const float lo = area.Y + gap, hi = area.YMax() - gap - px.y;
        const float step = 6 * k;
        for (float x : xs)
            for (float d = 0; d <= area.Height; d += step) {
                for (float y : {y0 - d, y0 + d}) {
                    if (y < lo || y > hi) continue;
                    if (blocked(UIRect{x, y, px.x, px.y}, *obstacles)) continue;
                    rt->SizeDelta = Vec2(width, f.size.y);
                    rt->AnchoredPosition =
                        Vec2((x + px.x / 2 - area.Center().x) / k,
                             fromTop ? -(area.YMax() - y - px.y) / k : (y - area.Y) / k);
                    f.waiting = false;
                    f.bg->GetObject()->SetActive(true);
                    f.bg->GetObject()->SetAsLastSibling();
                    return;
                }
            }
    }
    // Nowhere free: it waits for its turn, its time not counting.
    f.waiting = true;
    f.bg->GetObject()->SetActive(false);
}

void UIManager::TickFloating(Floating& f, float dt) {
    if (f.timer <= 0 || f.waiting) return;
    f.timer -= dt;
    const float a = Clamp01(4 * std::min(f.timer, 3 - f.timer));
    f.bg->SetColor(Color(f.bgColor.r, f.bgColor.g, f.bgColor.b, f.bgColor.a * a));
    f.text->SetColor(Color(f.textColor.r, f.textColor.g, f.textColor.b, a));
    if (f.timer <= 0) f.bg->GetObject()->SetActive(false);
}

void UIManager::UpdateNotice(const std::string& text) {
    if (notice.timer <= 0) {
        Notice(text);
        return;
    }
    if (notice.text->GetText() != text) notice.text->SetText(text);
    // Past its fade-in, the notice stays at full strength until the calls stop.
    notice.timer = std::max(notice.timer, 2.75f);
}

void UIManager::FitPanels() {
    const UIRect area = safe->Rect();
    if (area.Width <= 0 || area.Height <= 0) return;
    // Only a new screen or safe-area size changes the fit.
    const Vec2 now(area.Width, area.Height);
    if (now == fittedFor) return;
    fittedFor = now;
    for (auto& [rt, size] : fits) {
        const float k = std::min({1.0f, (area.Width - 24) / size.x, (area.Height - 24) / size.y});
        if (std::abs(rt->Scale() - k) > 1e-4f) rt->SetScale(std::max(k, 0.1f));
    }
    FitMenu(area.Width);
    FitSkins(area.Width);
    FitReplayButtons(area.Width);
}

void UIManager::FitSkins(float width) {
    // Three columns of whole tiles: the card widens for them on a narrow screen, and only
    // where even that cannot hold them do the tiles narrow.
    constexpr float Tile = 220, Spacing = 16, Margins = 2 * 30, Columns = 3;
    const float need = Columns * Tile + (Columns - 1) * Spacing + Margins;
    const float left = 0.03f * width;
    const float card = std::min(std::max(0.52f * width, need), width - 2 * left);
    skinsCard->AnchorMax.x = (left + card) / width;
    const float tile = std::min(Tile, (card - Margins - (Columns - 1) * Spacing) / Columns);
    skinsGrid->CellSize = Vec2(std::max(tile, 60.0f), skinsGrid->CellSize.y);
}

void UIManager::FitMenu(float width) {
    // The card takes its share of a wide screen; on a narrower one it keeps the width at which
    // its buttons read, and the remote boxes go to the column beside it.
    constexpr float MinCard = 600, Gap = 24, Edge = 30, MinColumn = 300;
    const float left = 0.03f * width;
    const float card = std::min(std::max(0.39f * width, MinCard), width - 2 * left);
    menuCard->AnchorMax.x = (left + card) / width;
    const float column = width - Edge - (left + card + Gap);
    const bool beside = column >= MinColumn;
    // The update box, left of the star pill where it clears the card, else low in the column
    // above the news (the top of the screen is the toast's), tall enough for its message on
    // three lines.
    if (width - 280 - 620 >= left + card + Gap || !beside)
        UIFactory::Place(updateBox, Vec2(1, 1), Vec2(-280, -30), Vec2(620, 84));
    else
        UIFactory::Place(updateBox, Vec2(1, 0), Vec2(-Edge, 210),
                         Vec2(std::min(620.0f, column), 120));
    const float news = width - Edge - 720 >= left + card + Gap || !beside ? 720 : column;
    newsBox->SizeDelta = Vec2(news, 120);
}

void UIManager::FitReplayButtons(float width) {
    // Two buttons from each end of the bottom bar; where the row does not fit, all four
    // narrow alike instead of running into each other.
    constexpr std::array<float, 4> widths{300, 340, 300, 320};
    constexpr float Edge = 40, Gap = 20, Row = widths[0] + widths[1] + widths[2] + widths[3];
    const float k = std::clamp((width - 2 * Edge - 3 * Gap) / Row, 0.2f, 1.0f);
    const float w0 = k * widths[0], w1 = k * widths[1], w2 = k * widths[2], w3 = k * widths[3];
    UIFactory::Place(replayButtons[0], Vec2(0, 0), Vec2(Edge, 22), Vec2(w0, 96));
    UIFactory::Place(replayButtons[1], Vec2(0, 0), Vec2(Edge + w0 + Gap, 22), Vec2(w1, 96));
    UIFactory::Place(replayButtons[2], Vec2(1, 0), Vec2(-(Edge + w3 + Gap), 22), Vec2(w2, 96));
    UIFactory::Place(replayButtons[3], Vec2(1, 0), Vec2(-Edge, 22), Vec2(w3, 96));
}

void UIManager::Update() {
    const float dt = Time::UnscaledDeltaTime;
    FitPanels();
    // The menu's small buttons read alike: all at the size the longest label fits.
    if (menu && menu->GetObject()->ActiveInHierarchy()) {
        const float scale = root->GetObject()->Get<Canvas>()->ScaleFactor();
        const Vec3 key(scale, menuSmallRow[0]->Rect()->Rect().Width,
                       menuSmallRow[0]->Rect()->Rect().Height);
        if (key != menuRowFor) {
            menuRowFor = key;
            const int size = UIFactory::SharedFit(menuSmallRow, 16, 28, scale);
            for (Text* t : menuSmallRow) t->SetBestFit(true, 16, size);
        }
    }
    // Hint fade: counts only while the HUD shows.
    if (hintTimer > 0 && hud && hud->GetObject()->ActiveSelf()) {
        // The hint leaves at once (in a quarter second) when the athlete or the finish
        // comes near it: a hint is read at the start, the track is what matters then.
        if (gm && hintFade == 1) {
            const UIRect r = hintBg->Rect()->ScreenRect();
            const float near = 0.12f * safe->ScreenRect().Height;
            const UIRect zone{r.X - near, r.Y - near, r.Width + 2 * near, r.Height + 2 * near};
            gm->KeepClear(keepClear);
            for (const UIRect& c : keepClear)
                if (std::min(zone.XMax(), c.XMax()) > std::max(zone.X, c.X) &&
                    std::min(zone.YMax(), c.YMax()) > std::max(zone.Y, c.Y)) {
                    hintFade = 6;
                    hintTimer = std::min(hintTimer, 1.5f);
                }
        }
        hintTimer -= dt * hintFade;
        SetHintAlpha(Clamp01(hintTimer / 1.5f));
    }
    if (replayScreen && replayScreen->GetObject()->ActiveSelf() && gm && gm->HasReplay())
        replayFill->AnchorMax = Vec2(Clamp01(gm->ReplayProgress()), 1);
    if (hud && hud->GetObject()->ActiveSelf() && gm) {
        bool can = gm->CanReplay();
        if (replayBtn->GetObject()->ActiveSelf() != can) replayBtn->GetObject()->SetActive(can);
        // The ghost banks on its own clock: the lead beside the score follows it.
        if (gm->GhostLead() != shownLead) RefreshScore(gm->RunScore());
    }
    TickFloating(toast, dt);
    TickFloating(notice, dt);
}

void UIManager::LateUpdate() {
    const bool hudOn = hud && hud->GetObject()->ActiveSelf();
    if (hudOn) {
        // A control steps aside (see-through) where the athlete or the finish comes near it.
        std::vector<UIRect>& keep = keepClear;
        if (gm)
            gm->KeepClear(keep);
        else
            keep.clear();
        const float near = 0.06f * safe->ScreenRect().Height;
        for (auto& [c, h] : holds) {
            const UIRect r = RectTransform::Of(h->GetObject())->ScreenRect();
            const UIRect zone{r.X - near, r.Y - near, r.Width + 2 * near, r.Height + 2 * near};
            h->SeeThrough = std::any_of(keep.begin(), keep.end(),
                                        [&](const UIRect& k) { return Overlaps(zone, k); });
        }
        FitHud();
        FitTutorialBox();
    }
    // What follows reads this frame's layout; most frames have none of it.
    const bool stacking = hudOn && !popups.empty();
    if (!stacking && toast.timer <= 0 && notice.timer <= 0) return;
    Canvas* canvas = root->GetObject()->Get<Canvas>();
    canvas->UpdateLayout();
    // The notice (a saved replay's name) is placed first; the toast keeps off it.
    for (auto [f, other] : {std::pair{&notice, &toast}, std::pair{&toast, &notice}}) {
        if (f->timer <= 0) continue;
        PlaceFloating(*f, *other);
        canvas->UpdateLayout();
    }
    if (stacking) {
        StackPopups();
        canvas->UpdateLayout();
    }
}

}  // namespace tw
