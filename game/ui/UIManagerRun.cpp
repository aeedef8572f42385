// The screens of a run: pause, results and the replay.
#include <cmath>
#include <cstdio>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/MapInfo.h"
#include "game/ui/Pulse.h"
#include "game/ui/RunActions.h"
#include "game/ui/StarPop.h"
#include "game/ui/UIFactory.h"
#include "game/ui/UIManager.h"

namespace tw {

// The gravity and slow buttons are made with empty captions, and their Text components are kept in
// fields, because those captions change with the chosen setting. The title and the other three
// buttons get their words from a Tx key here and need no field.
void UIManager::BuildPause() {
    pause = MakeScreen("Pause");
    RectTransform* p = Panel(pause, Vec2(760, 860));
    Text* title =
        Say(UIFactory::Label(p, "", 68, Ink, TextAnchor::MiddleCenter, FontStyle::Bold), Tx::Pause);
    // The first two numbers of each Row are its top and height inside the 860 high panel, so rows
    // must not run into each other: this one covers 36 to 136 and the next starts at 160. The last
    // row ends at 670 + 110 = 780.
    UIFactory::Row(title->Rect(), 36, 100, 40);
    UIFactory::Row(Btn(p, Tx::Resume, Lime, Black, 46, [this] { gm->Resume(); }), 160, 120, 70);
    // The setting is changed before the captions are refreshed; the other way round the button
    // would show the previous value.
    RectTransform* grav = Btn(p, "", Btn2, Ink, 34, [this] {
        gm->CycleGravity();
        RefreshToggles();
    });
    UIFactory::Row(grav, 305, 92, 70);
    pauseGravText = grav->GetObject()->GetInChildren<Text>();
    // "ГРАВИТАЦИЯ: ТЯЖЁЛАЯ 150%" shrinks to its button's line rather than wrap into it.
    OneLine(pauseGravText, 20);
    RectTransform* slow = Btn(p, "", Btn2, Ink, 34, [this] {
        gm->CycleSlow();
        RefreshToggles();
    });
    UIFactory::Row(slow, 412, 92, 70);
    pauseSlowText = slow->GetObject()->GetInChildren<Text>();
    OneLine(pauseSlowText, 20);
    UIFactory::Row(Btn(p, Tx::Restart, Btn3, Ink, 42, [this] { gm->Restart(); }), 540, 110, 70);
    UIFactory::Row(Btn(p, Tx::ToMenu, Btn2, Ink, 42, [this] { gm->LeaveRun(); }), 670, 110, 70);
}

// The pause panel and the HUD are switched in opposite directions, so one call leaves exactly one
// of them active. The toggle captions are refreshed before the panel appears, since they start out
// empty.
void UIManager::ShowPause(bool on) {
    RefreshToggles();
    pause->GetObject()->SetActive(on);
    hud->GetObject()->SetActive(!on);
}

void UIManager::BuildResults() {
    results = MakeScreen("Results");
    RectTransform* p = Panel(results, Vec2(1060, 880));
    resTitle = UIFactory::Label(p, "", 56, Ink, TextAnchor::MiddleCenter, FontStyle::Bold);
    resTitle->SetEllipsis(true);
    UIFactory::Row(resTitle->Rect(), 30, 90, 40);
    RectTransform* stars = UIFactory::Rect("Stars", p);
    UIFactory::Row(stars, 125, 170, 250);
    for (int k = 0; k < 3; ++k) {
        RectTransform* holder = UIFactory::Rect("StarHolder" + std::to_string(k), stars);
        // Each star gets a third of the row: k = 1 spans 1/3 to 2/3. The casts matter, as integer
        // division would give 0 for k / 3 at every k here.
        UIFactory::Frac(holder, Vec2(static_cast<float>(k) / 3, 0),
                        Vec2(static_cast<float>(k + 1) / 3, 1));
        Image* s = UIFactory::Img("Star", holder, StarOff, UIFactory::Star());
        s->SetPreserveAspect(true);
        UIFactory::Stretch(s->Rect(), 8, 8, 8, 8);
        resStars[k] = s;
        resStarPops[k] = s->GetObject()->Add<StarPop>();
    }
    resScore = UIFactory::Label(p, "", 84, Lime, TextAnchor::MiddleCenter, FontStyle::Bold);
    UIFactory::Row(resScore->Rect(), 310, 110, 40);
    resBest = UIFactory::Label(p, "", 34, Gray);
    UIFactory::Row(resBest->Rect(), 420, 50, 40);
    resNewBest = Say(UIFactory::Label(p, "", 38, Lime, TextAnchor::MiddleCenter, FontStyle::Bold),
                     Tx::NewRecord);
    resNewBest->GetObject()->Add<Pulse>()->Amount = 0.06f;
    UIFactory::Row(resNewBest->Rect(), 472, 56, 40);
    resInfo = UIFactory::Label(p, "", 28, Ink);
    UIFactory::Row(resInfo->Rect(), 535, 90, 60);
    // Sending the run: small, between the lines above and the way on.
    RectTransform* share = Btn(p, Tx::Share, Btn2, Ink, 30, [this] { gm->ShareRunNow(); });
    UIFactory::Place(share, Vec2(0.5f, 1), Vec2(0, -632), Vec2(380, 60));
    // With the pivot on the top edge, the offset of -632 is measured to the top of the button. It
    // covers 632 to 692, between the info lines ending at 625 and the button row starting at 700.
    share->Pivot = Vec2(0.5f, 1);

    RectTransform* buttons = UIFactory::Rect("Buttons", p);
    UIFactory::Row(buttons, 700, 120, 50);
    // The three buttons take fractions of the row: 0 to 0.3, 0.35 to 0.65 and 0.7 to 1, which
    // gives equal widths with gaps of 0.05.
    UIFactory::Frac(Btn(buttons, Tx::Menu, Btn2, Ink, 38, [this] { gm->GoToMapSelect(); }),
                    Vec2(0, 0), Vec2(0.3f, 1));
    UIFactory::Frac(Btn(buttons, Tx::Again, Btn3, Ink, 38, [this] { gm->Restart(); }),
                    Vec2(0.35f, 0), Vec2(0.65f, 1));
    RectTransform* next = Btn(buttons, Tx::Next, Lime, Black, 38, [this] { gm->NextMap(); });
    UIFactory::Frac(next, Vec2(0.7f, 0), Vec2(1, 1));
    // Kept so that ShowResults can disable it when no map follows; PrimaryOf then opens the screen
    // on the Again button instead.
    resNext = next->GetObject()->Get<Button>();
}

void UIManager::ShowResults(const MapInfo& info, int score, int stars, int best, bool newBest,
                            bool hasNext, int crashes, const std::string& bestTrick) {
    HideAll();
    results->GetObject()->SetActive(true);
    // Must be filled before ResultsTexts, which takes its values from here rather than from
    // arguments and so can be run again later. The map entry is held by pointer, so info has to
    // outlive its use on this screen.
    resShown = {&info, best, crashes, bestTrick};
    ResultsTexts();
    resScore->SetText(std::to_string(score));
    resNewBest->GetObject()->SetActive(newBest);
    resNext->SetInteractable(hasNext);
    for (int k = 0; k < 3; ++k) {
        // With stars = 2, k = 0 and 1 are lit and k = 2 gets the unlit colour. Zero lights none,
        // and a value above 3 simply lights all three.
        resStars[k]->SetColor(k < stars ? StarOn : StarOff);
        if (k < stars)
            resStarPops[k]->Play(0.25f + 0.3f * static_cast<float>(k), k);
        else
            resStarPops[k]->Show();
    }
}

// Rebuilds the title, record and info lines from resShown. With no map entry stored it leaves the
// texts untouched. The score and the stars are set by ShowResults alone.
void UIManager::ResultsTexts() {
    const ResultsShown& r = resShown;
    if (!r.info) return;
    resTitle->SetText(Texts::Format(
        Tx::Completed, {UIFactory::Capped(r.info->Name, UIFactory::NameMaxCharacters)}));
    // Without a game manager the ghost text is empty, the same as having no ghost result, and the
    // line then shows just the record with no separator.
    const std::string ghost = gm ? gm->GhostResult() : std::string();
    // Appended piece by piece: GCC 12 at -O3 warns falsely on "literal" + string.
    std::string bestText = Texts::Format(Tx::Record, {std::to_string(r.best)});
    if (!ghost.empty()) bestText.append("   ·   ").append(ghost);
    resBest->SetText(bestText);
    std::string infoText = r.crashes != 0 ? Texts::Format(Tx::Falls, {std::to_string(r.crashes)})
                                          : Texts::Get(Tx::NoFalls);
    // The trick goes on a second line, which is why the info row is 90 high; without a trick the
    // text stays on one line.
    if (!r.bestTrick.empty())
        infoText.append("\n").append(Texts::Format(Tx::BestTrick, {r.bestTrick}));
    resInfo->SetText(infoText);
}

void UIManager::BuildReplay() {
    replayScreen = MakeScreen("Replay");
    Image* top = UIFactory::Img("Top", replayScreen, Color(0, 0, 0, 1), nullptr, true);
    top->Rect()->AnchorMin = Vec2(0, 1);
    top->Rect()->AnchorMax = Vec2(1, 1);
    top->Rect()->Pivot = Vec2(0.5f, 1);
    // Anchored to the top edge, the band reaches 120 down into the screen and runs 200 past it
    // above and at both sides, so no gap shows if the screen's rectangle is inset. The bottom band
    // does the same, reaching 170 up.
    top->Rect()->SetOffsetMin(Vec2(-200, -120));
    top->Rect()->SetOffsetMax(Vec2(200, 200));
    Image* bottom = UIFactory::Img("Bottom", replayScreen, Color(0, 0, 0, 1), nullptr, true);
    bottom->Rect()->AnchorMin = Vec2(0, 0);
    bottom->Rect()->AnchorMax = Vec2(1, 0);
    bottom->Rect()->Pivot = Vec2(0.5f, 0);
    bottom->Rect()->SetOffsetMin(Vec2(-200, -200));
    bottom->Rect()->SetOffsetMax(Vec2(200, 170));

    Image* dot = UIFactory::Img("Dot", replayScreen, Color(1, 0.2f, 0.25f, 1), UIFactory::Circle());
    dot->GetObject()->Add<Pulse>()->Amount = 0.2f;
    UIFactory::Place(dot->Rect(), Vec2(0, 1), Vec2(40, -38), Vec2(40, 40));
    Text* title =
        Say(UIFactory::Label(replayScreen, "", 46, Ink, TextAnchor::MiddleLeft, FontStyle::Bold),
            Tx::Replay);
    UIFactory::Place(title->Rect(), Vec2(0, 1), Vec2(96, -26), Vec2(400, 64));
    replayAngle = UIFactory::Label(replayScreen, "", 30, Gray, TextAnchor::MiddleRight);
    UIFactory::Place(replayAngle->Rect(), Vec2(1, 1), Vec2(-40, -30), Vec2(500, 56));

    Image* bar = UIFactory::Img("Bar", replayScreen, Color(1, 1, 1, 0.15f), UIFactory::Rounded());
    bar->Rect()->AnchorMin = Vec2(0, 0);
    bar->Rect()->AnchorMax = Vec2(1, 0);
    bar->Rect()->Pivot = Vec2(0.5f, 0);
    // The bar lies between 136 and 150 above the bottom edge, inside the 170 high bottom band, and
    // stops 40 short of each side.
    bar->Rect()->SetOffsetMin(Vec2(40, 136));
    bar->Rect()->SetOffsetMax(Vec2(-40, 150));
    Image* fill = UIFactory::Img("Fill", bar, Lime, UIFactory::Rounded());
    replayFill = fill->Rect();
    // Both horizontal fractions are 0, so the fill starts with no width; moving its right fraction
    // toward 1 lengthens it inside the bar.
    UIFactory::Frac(replayFill, Vec2(0, 0), Vec2(0, 1));

    // Placed by FitReplayButtons: from the left, the camera and the speed; from the right,
    // saving the shown replay as an animated picture and closing.
    replayButtons[0] = Btn(replayScreen, Tx::Camera, Btn3, Ink, 34, [this] {
        gm->NextReplayAngle();
        RefreshReplay();
    });
    replayButtons[1] = Btn(replayScreen, "", Btn3, Ink, 34, [this] {
        gm->NextReplaySpeed();
        RefreshReplay();
    });
    replaySpeed = replayButtons[1]->GetObject()->GetInChildren<Text>();
    // "СКОРОСТЬ: x0,35" is wider than the button at its full size: it shrinks, never wraps.
    OneLine(replaySpeed, 20);
    replayButtons[2] = Btn(replayScreen, Tx::Save, Btn3, Ink, 34, [this] { gm->SaveReplayGif(); });
    replayButtons[3] = Btn(replayScreen, Tx::Close, Lime, Black, 36, [this] { gm->StopReplay(); });
    // Every slot of replayButtons must be filled before this loop, which dereferences each one.
    for (RectTransform* b : replayButtons) OneLine(b->GetObject()->GetInChildren<Text>(), 20);
    // The four buttons get no Row or Place above, so this call gives them their first layout, for
    // a width of 1920.
    FitReplayButtons(1920);
}

// Turning the replay on also closes the pause panel and clears popups, but turning it off brings
// back just the HUD: a caller that wants the pause panel again must show it itself.
void UIManager::ShowReplay(bool on) {
    replayScreen->GetObject()->SetActive(on);
    hud->GetObject()->SetActive(!on);
    if (on) {
        pause->GetObject()->SetActive(false);
        ClearPopups();
        RefreshReplay();
    }
}

void UIManager::RefreshReplay() {
    // With no game manager or no replay, the angle and speed captions keep their previous text.
    if (!gm || !gm->HasReplay()) return;
    replayAngle->SetText(Texts::Format(Tx::CameraIs, {gm->ReplayAngleName()}));
    replaySpeed->SetText(Texts::Format(Tx::SpeedIs, {Texts::Decimal(gm->ReplaySpeed(), 2)}));
}

}  // namespace tw
