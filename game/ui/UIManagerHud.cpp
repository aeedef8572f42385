// The HUD: hold controls, score lines, hint, toggles, the replay button, popups and the
// tutorial box.
#include <string>

#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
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

}  // namespace

void UIManager::BuildHud() {
    hud = MakeScreen("HUD");

    Button* pauseBtn =
        UIFactory::MakeButton(hud, "II", Color(1, 1, 1, 0.9f), Black, 44, [this] { gm->Pause(); });
    if (auto* img = dynamic_cast<Image*>(pauseBtn->TargetGraphic())) {
        img->SetSprite(UIFactory::Circle());
        img->SetType(Image::Type::Simple);
    }
    UIFactory::Place(pauseBtn->GetObject()->Get<RectTransform>(), Vec2(0, 1), Vec2(24, -20),
                     Vec2(108, 108));

    scoreText = UIFactory::Label(hud, "ОЧКИ: 0", 50, Ink, TextAnchor::UpperLeft, FontStyle::Bold);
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

    replayBtn = Btn(hud, "◄◄ ПОВТОР", Color(0.85f, 0.15f, 0.2f, 0.9f), Ink, 30,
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
    UIFactory::Stretch(tutorialText->Rect(), 24, 14, 24, 44);
    RectTransform* skip =
        Btn(tutorialBox->Rect(), "ПРОПУСТИТЬ", Btn3, Ink, 22, [this] { gm->SkipTutorial(); });
    UIFactory::Place(skip, Vec2(1, 1), Vec2(-14, -10), Vec2(200, 44));
    tutorialBox->GetObject()->SetActive(false);

    hintBg = UIFactory::Img("HintBg", hud, Color(0, 0, 0, 0.5f), UIFactory::Rounded());
    hintBg->GetObject()->Add<RectMask>();
    UIFactory::Place(hintBg->Rect(), Vec2(0.5f, 0), Vec2(0, 30), Vec2(980, 150));
    hintText = UIFactory::Label(hintBg, "", 30, Ink, TextAnchor::MiddleCenter);
    hintText->SetEllipsis(true);
    UIFactory::Stretch(hintText->Rect(), 24, 10, 24, 10);

    HoldControl(Ctl::Arch, "◄ ПРОГИБ", "назад · сальто назад", Vec2(1, 0), Vec2(-24, 588),
                Vec2(340, 220));
    HoldControl(Ctl::Tuck, "ГРУППИРОВКА ►", "вперёд · сальто вперёд", Vec2(1, 0), Vec2(-24, 268),
                Vec2(340, 300));
    HoldControl(Ctl::Straight, "ПРЯМОЕ ТЕЛО", "стоп вращения · выше прыжок", Vec2(1, 0),
                Vec2(-24, 24), Vec2(340, 224));
    HoldControl(Ctl::Twist, "ВИНТ", "поворот вокруг оси", Vec2(0, 0), Vec2(24, 488),
                Vec2(340, 240));
    HoldControl(Ctl::Grab, "ХВАТ", "турник · звёздочка", Vec2(0, 0), Vec2(24, 164), Vec2(340, 304));
    HoldControl(Ctl::Reset, "СБРОС", "", Vec2(0, 0), Vec2(24, 24), Vec2(220, 120));
}

void UIManager::HoldControl(Ctl c, const std::string& label, const std::string& sub, Vec2 anchor,
                            Vec2 pos, Vec2 size) {
    Image* bg =
        UIFactory::Img(label, hud, Color(0.05f, 0.06f, 0.08f, 0.35f), UIFactory::Rounded(), true);
    auto* hold = bg->GetObject()->Add<HoldButton>();
    hold->Bg = Ref<Image>(bg);
    hold->Control = c;
    holds[c] = hold;
    UIFactory::Place(bg->Rect(), anchor, pos, size);
    Text* main = UIFactory::Label(bg, label, 36, Ink, TextAnchor::MiddleCenter, FontStyle::Bold);
    UIFactory::AddOutline(main, Color(0, 0, 0, 0.4f), 2);
    OneLine(main, 22);
    if (sub.empty()) {
        UIFactory::Stretch(main->Rect(), 8, 8, 8, 8);
    } else {
        UIFactory::Frac(main->Rect(), Vec2(0.04f, 0.38f), Vec2(0.96f, 0.85f));
        Text* s = UIFactory::Label(bg, sub, 20, Color(1, 1, 1, 0.7f), TextAnchor::UpperCenter);
        UIFactory::Frac(s->Rect(), Vec2(0.05f, 0.08f), Vec2(0.95f, 0.38f));
    }
}

HoldButton* UIManager::Hold(Ctl c) const {
    auto it = holds.find(c);
    return it == holds.end() ? nullptr : it->second;
}

void UIManager::ShowHud(const MapInfo& info) {
    HideAll();
    hud->GetObject()->SetActive(true);
    // A track's texts may come from the remote document: capped, and cut at their boxes.
    mapNameText->SetText(UIFactory::Capped(info.Name, UIFactory::NameMaxCharacters));
    hintText->SetText(UIFactory::Capped(info.Hint, UIFactory::RemoteTextMaxCharacters));
    hintTimer = 9;
    SetHintAlpha(1);
    freeToggles->GetObject()->SetActive(!info.IsTutorial);
    if (!info.IsTutorial) HideTutorial();
    RefreshToggles();
    RefreshScore(gm->RunScore());
}

void UIManager::SetHintAlpha(float a) {
    hintBg->SetColor(Color(0, 0, 0, 0.5f * a));
    hintText->SetColor(Color(1, 1, 1, a));
    hintBg->GetObject()->SetActive(a > 0.01f);
}

void UIManager::RefreshToggles() {
    if (!gm) return;
    const std::string slow = "ЗАМЕДЛЕНИЕ: " + gm->SlowLabel();
    const std::string grav = "ГРАВИТАЦИЯ: " + gm->GravityLabel();
    if (slowText) slowText->SetText(slow);
    if (moonText) moonText->SetText(grav);
    if (pauseSlowText) pauseSlowText->SetText(slow);
    if (pauseGravText) pauseGravText->SetText(grav);
}

void UIManager::RefreshScore(const ScoreSystem& s) {
    if (!scoreText) return;
    scoreText->SetText("ОЧКИ: " + std::to_string(s.Total()));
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
    for (auto& p : popups) p->Bump(120);
    Text* t = UIFactory::Label(popupLayer, text, 52, c, TextAnchor::MiddleCenter, FontStyle::Bold);
    UIFactory::AddOutline(t, Color(0, 0, 0, 0.65f), 3);
    UIFactory::Place(t->Rect(), Vec2(0.5f, 0.6f), Vec2(0, 0), Vec2(1100, 160));
    // Centred on its anchor: the text sits at 60 % height and pops in about its middle.
    t->Rect()->Pivot = Vec2(0.5f, 0.5f);
    auto* fx = t->GetObject()->Add<PopupFx>();
    fx->Begin();
    popups.push_back(Ref<PopupFx>(fx));
}

void UIManager::ClearPopups() {
    for (auto& p : popups)
        if (p) {
            Object* o = p->GetObject();
            o->SetActive(false);
            o->GetScene()->Destroy(o);
        }
    popups.clear();
}

int UIManager::PopupCount() const {
    int n = 0;
    for (auto& p : popups) n += p ? 1 : 0;
    return n;
}

void UIManager::ShowTutorialStep(int index, int total, const std::string& text,
                                 std::optional<Ctl> highlight) {
    tutorialBox->GetObject()->SetActive(true);
    tutorialStep->SetText("ОБУЧЕНИЕ · ШАГ " + std::to_string(index + 1) + " / " +
                          std::to_string(total));
    tutorialText->SetText(text);
    tutorialBox->SetColor(Color(0.04f, 0.05f, 0.07f, 0.85f));
    for (auto& [c, h] : holds) h->Highlight = highlight && *highlight == c;
    hintTimer = 0;
    SetHintAlpha(0);
}

void UIManager::TutorialDone(int) {
    tutorialText->SetText("<color=#B0FC0D>ОТЛИЧНО!</color>");
    for (auto& [c, h] : holds) h->Highlight = false;
}

void UIManager::HideTutorial() {
    if (tutorialBox) tutorialBox->GetObject()->SetActive(false);
    for (auto& [c, h] : holds) h->Highlight = false;
}

}  // namespace tw
