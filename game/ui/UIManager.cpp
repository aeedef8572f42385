#include "game/ui/UIManager.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Time.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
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
    // Dialogs are drawn for a 16:9 screen; on a narrower one the whole dialog shrinks to fit
    // (FitPanels) instead of running off the edges.
    RectTransform* fit = UIFactory::Rect("Fit", parent);
    UIFactory::Stretch(fit, 0, 0, 0, 0);
    fits.push_back({fit, size});
    parent = fit;
    Image* dim = UIFactory::Img("Dim", parent, Dim, nullptr, true);
    UIFactory::Stretch(dim->Rect(), -200, -200, -200, -200);
    Image* panel = UIFactory::Img("Panel", parent, Card, UIFactory::Rounded(), true);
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

void UIManager::UpdateNotice(const std::string& text) {
    if (!noticeBg->GetObject()->ActiveSelf() || noticeTimer <= 0) {
        Notice(text);
        return;
    }
    if (noticeText->GetText() != text) noticeText->SetText(text);
    // Past its fade-in, the notice stays at full strength until the calls stop.
    noticeTimer = std::max(noticeTimer, 2.75f);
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
}

void UIManager::Update() {
    const float dt = Time::UnscaledDeltaTime;
    FitPanels();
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
