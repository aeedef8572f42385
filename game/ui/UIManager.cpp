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
#include "game/progress/Mission.h"
#include "game/ui/PanelIn.h"
#include "game/ui/RunActions.h"
#include "game/ui/SafeArea.h"
#include "game/ui/UIFactory.h"

namespace tw {

const Color UIManager::Ink{0.96f, 0.96f, 0.96f, 1};
const Color UIManager::Black{0.04f, 0.04f, 0.05f, 1};
const Color UIManager::Btn2{0.17f, 0.18f, 0.21f, 1};
const Color UIManager::Btn3{0.24f, 0.25f, 0.29f, 1};
const Color UIManager::Gray{0.66f, 0.68f, 0.72f, 1};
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
    scaler->MatchWidthOrHeight = 1;
    root->GetObject()->Add<GraphicRaycaster>();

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

void UIManager::OneLine(Text* t, int minSize) {
    if (!t) return;
    t->SetHorizontalOverflow(Text::HorizontalOverflow::Overflow);
    t->SetBestFit(true, minSize, static_cast<int>(t->FontSize()));
}

void UIManager::DestroyChildren(RectTransform* rt) {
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

void UIManager::HideAll() {
    for (RectTransform* s :
         {menu, mapSelect, hud, pause, results, help, skins, tasks, settings, replayScreen})
        if (s) s->GetObject()->SetActive(false);
    ClearPopups();
}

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
    toastBg = UIFactory::Img("Toast", safe, Lime, UIFactory::Rounded());
    UIFactory::Place(toastBg->Rect(), Vec2(0.5f, 1), Vec2(0, -150), Vec2(900, 90));
    toastText = UIFactory::Label(toastBg, "", 34, Black, TextAnchor::MiddleCenter, FontStyle::Bold);
    OneLine(toastText, 20);
    UIFactory::Stretch(toastText->Rect(), 20, 6, 20, 6);
    toastBg->GetObject()->SetActive(false);
}

void UIManager::MissionToast(const Mission& m) {
    toastText->SetText("ЗАДАНИЕ ВЫПОЛНЕНО: " + m.Title + "  (+" + std::to_string(m.Reward) +
                       " зв. в «Заданиях»)");
    toastTimer = 3;
    toastBg->GetObject()->SetActive(true);
    toastBg->GetObject()->SetAsLastSibling();
    // The notice stays above the toast.
    if (noticeBg) noticeBg->GetObject()->SetAsLastSibling();
}

const std::string& UIManager::ToastText() const {
    return toastText->GetText();
}

bool UIManager::ToastVisible() const {
    return toastBg && toastBg->GetObject()->ActiveSelf();
}

void UIManager::BuildNotice() {
    noticeBg = UIFactory::Img("Notice", safe, Color(0, 0, 0, 0.8f), UIFactory::Rounded());
    UIFactory::Place(noticeBg->Rect(), Vec2(0.5f, 0), Vec2(0, 200), Vec2(1100, 80));
    noticeText = UIFactory::Label(noticeBg, "", 30, Ink, TextAnchor::MiddleCenter);
    UIFactory::Stretch(noticeText->Rect(), 20, 6, 20, 6);
    noticeBg->GetObject()->SetActive(false);
}

void UIManager::Notice(const std::string& text) {
    noticeText->SetText(text);
    noticeTimer = 3;
    noticeBg->GetObject()->SetActive(true);
    noticeBg->GetObject()->SetAsLastSibling();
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
        hintTimer -= dt;
        SetHintAlpha(Clamp01(hintTimer / 1.5f));
    }
    if (replayScreen && replayScreen->GetObject()->ActiveSelf() && gm && gm->HasReplay())
        replayFill->AnchorMax = Vec2(Clamp01(gm->ReplayProgress()), 1);
    if (hud && hud->GetObject()->ActiveSelf() && gm) {
        bool can = gm->CanReplay();
        if (replayBtn->GetObject()->ActiveSelf() != can) replayBtn->GetObject()->SetActive(can);
    }
    if (toastTimer > 0) {
        toastTimer -= dt;
        float a = Clamp01(4 * std::min(toastTimer, 3 - toastTimer));
        toastBg->SetColor(Color(Lime.r, Lime.g, Lime.b, a));
        toastText->SetColor(Color(Black.r, Black.g, Black.b, a));
        if (toastTimer <= 0) toastBg->GetObject()->SetActive(false);
    }
    if (noticeTimer > 0) {
        noticeTimer -= dt;
        float a = Clamp01(4 * std::min(noticeTimer, 3 - noticeTimer));
        noticeBg->SetColor(Color(0, 0, 0, 0.8f * a));
        noticeText->SetColor(Color(Ink.r, Ink.g, Ink.b, a));
        if (noticeTimer <= 0) noticeBg->GetObject()->SetActive(false);
    }
}

}  // namespace tw
