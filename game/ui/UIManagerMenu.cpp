// The main menu and track select.
#include <algorithm>

#include <SDL.h>

#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "game/core/AppVersion.h"
#include "game/core/MapInfo.h"
#include "game/fx/Sfx.h"
#include "game/net/RemoteConfig.h"
#include "game/progress/Missions.h"
#include "game/progress/SaveData.h"
#include "game/ui/ButtonFx.h"
#include "game/ui/Pulse.h"
#include "game/ui/RunActions.h"
#include "game/ui/UIFactory.h"
#include "game/ui/UIManager.h"

namespace tw {

namespace {

// A plain button on an image: the toolkit's default tints, no click sound.
Button* PlainButton(Image* img, std::function<void()> onClick) {
    // Button, tint and ButtonFx all go on the image's own object. Sounds are left to onClick,
    // which lets a track card choose between a click and a thud.
    auto* b = img->GetObject()->Add<Button>();
    b->SetTargetGraphic(img);
    b->OnClick.Add(std::move(onClick));
    img->GetObject()->Add<ButtonFx>();
    return b;
}

}  // namespace

// Builds the menu once and keeps pointers to the parts that change: badges, star pill, news and
// update boxes. RefreshMenu fills those in later and uses the badges and boxes without a null
// check, so this has to run before any screen is shown.
void UIManager::BuildMenu() {
    menu = MakeScreen("Menu");
    Image* card = UIFactory::Img("Card", menu, Card, UIFactory::Rounded(), true);
    UIFactory::DropShadow(card, 10, 0.25f);
    UIFactory::Frac(card->Rect(), Vec2(0.03f, 0.05f), Vec2(0.42f, 0.95f));
    menuCard = card->Rect();  // narrowed no further than its buttons read (FitMenu)

    // On a narrow card the texts shrink rather than break over two lines.
    Text* logo = UIFactory::Label(card, "Tumble<color=#B0FC0D>wick</color>", 110, Ink,
                                  TextAnchor::MiddleCenter, FontStyle::Bold);
    OneLine(logo, 40);
    // Row takes a top, a height and a side margin, and the rows of this card are stacked by hand.
    // The logo ends at 40 + 140 = 180 and the subtitle starts at 186; free play ends at 400 + 96 =
    // 496 and tasks start at 512. Making one row taller means moving all those below it.
    UIFactory::Row(logo->Rect(), 40, 140, 30);
    Text* sub = Say(UIFactory::Label(card, "", 36, Gray), Tx::Subtitle);
    OneLine(sub, 22);
    UIFactory::Row(sub->Rect(), 186, 50, 30);

    RectTransform* play = Btn(card, Tx::Play, Lime, Black, 58, [this] { gm->Play(); });
    UIFactory::Row(play, 255, 124, 56);
    play->GetObject()->Add<Pulse>()->Amount = 0.025f;

    RectTransform* free =
        Btn(card, Tx::FreeMode, Btn3, Ink, 38, [this] { gm->StartMap(MapInfo::FreeIndex); });
    UIFactory::Row(free, 400, 96, 56);
    RectTransform* tasksBtn = Btn(card, Tx::Tasks, Btn3, Ink, 38, [this] { ShowTasks(); });
    UIFactory::Row(tasksBtn, 512, 96, 56);
    // The badge is only created here; RefreshMenu switches it on while some mission can be
    // claimed.
    tasksBadge = UIFactory::Badge(tasksBtn);
    RectTransform* skinsBtn = Btn(card, Tx::Skins, Btn3, Ink, 38, [this] { ShowSkins(); });
    UIFactory::Row(skinsBtn, 624, 96, 56);

    RectTransform* row = UIFactory::Rect("Row", card);
    UIFactory::Row(row, 736, 90, 56);
    RectTransform* tut =
        Btn(row, Tx::Tutorial, Btn2, Ink, 28, [this] { gm->StartMap(MapInfo::TutorialIndex); });
    // The three buttons each take 0.32 of the row with gaps of 0.02 between them: 3 * 0.32 + 2 *
    // 0.02 = 1.
    UIFactory::Frac(tut, Vec2(0, 0), Vec2(0.32f, 1));
    tutorialBadge = UIFactory::Badge(tut);
    RectTransform* helpBtn = Btn(row, Tx::Help, Btn2, Ink, 28, [this] { ShowHelp(); });
    UIFactory::Frac(helpBtn, Vec2(0.34f, 0), Vec2(0.66f, 1));
    RectTransform* setBtn = Btn(row, Tx::Settings, Btn2, Ink, 28, [this] { ShowSettings(); });
    UIFactory::Frac(setBtn, Vec2(0.68f, 0), Vec2(1, 1));
    // Each button must already hold its Text child, since the result is used unchecked. The
    // smallest size allowed is 60% of the label's own, cut to a whole number: 58 gives 34, 38
    // gives 22 and 28 gives 16.
    for (RectTransform* b : {play, free, tasksBtn, skinsBtn, tut, helpBtn, setBtn}) {
        Text* t = b->GetObject()->GetInChildren<Text>();
        OneLine(t, static_cast<int>(t->FontSize() * 0.6f));
    }
    // The row's labels share the size its longest fits (Update), with little padding: the
    // buttons are narrow.
    for (RectTransform* b : {tut, helpBtn, setBtn}) {
        // This method only appends to menuSmallRow, so the list has to be empty when it runs, or
        // labels of an earlier menu would stay in it.
        menuSmallRow.push_back(b->GetObject()->GetInChildren<Text>());
        UIFactory::Stretch(menuSmallRow.back()->Rect(), 6, 6, 6, 6);
    }

    menuStars = StarsPill(menu, Vec2(1, 1), Vec2(-30, -30));

    Image* news = UIFactory::Img("News", menu, Color(0, 0, 0, 0.55f), UIFactory::Rounded());
    newsBox = news->Rect();
    // Lines beyond the box (a long or oddly tagged remote text) are cut at its edges.
    news->GetObject()->Add<RectMask>();
    // The box starts 70 above the bottom edge to leave room for the version label below, which
    // reaches up to 16 + 40 = 56.
    UIFactory::Place(newsBox, Vec2(1, 0), Vec2(-30, 70), Vec2(720, 120));
    Text* newsTitle =
        Say(UIFactory::Label(news, "", 22, Lime, TextAnchor::UpperLeft, FontStyle::Bold), Tx::News);
    UIFactory::Place(newsTitle->Rect(), Vec2(0, 1), Vec2(22, -12), Vec2(300, 30));
    newsText = UIFactory::Label(news, "", 26, Ink, TextAnchor::UpperLeft);
    newsText->SetEllipsis(true);
    // The top inset of 42 is the title's offset of 12 plus its height of 30, so the news begins
    // right under the title. That leaves 120 - 42 - 10 = 68 of height, about two lines at size 26,
    // before the ellipsis cuts in.
    UIFactory::Stretch(newsText->Rect(), 22, 10, 22, 42);
    // Hidden until RefreshRemote finds a news text, so an empty box never shows before the first
    // refresh.
    newsBox->GetObject()->SetActive(false);

    Image* update = UIFactory::Img("Update", menu, Lime, UIFactory::Rounded(), true);
    updateBox = update->Rect();
    update->GetObject()->Add<RectMask>();
    // The handler takes no link with it: OpenUpdateLink reads the current one at the time of the
    // click.
    PlainButton(update, [this] { OpenUpdateLink(); });
    update->GetObject()->Add<Pulse>()->Amount = 0.025f;
    UIFactory::Place(updateBox, Vec2(1, 1), Vec2(-280, -30), Vec2(620, 84));
    updateText = UIFactory::Label(update, "", 28, Black, TextAnchor::MiddleCenter, FontStyle::Bold);
    updateText->SetEllipsis(true);
    UIFactory::Stretch(updateText->Rect(), 16, 6, 16, 6);
    updateBox->GetObject()->SetActive(false);

    Text* version = UIFactory::Label(menu, std::string("v") + AppVersion, 26, Color(1, 1, 1, 0.7f),
                                     TextAnchor::LowerRight);
    UIFactory::Place(version->Rect(), Vec2(1, 0), Vec2(-24, 16), Vec2(200, 40));
}

// Builds only the frame of the screen. The cards go under cardsRoot, which RebuildCards empties
// and fills again on each showing.
void UIManager::BuildMapSelect() {
    mapSelect = MakeScreen("MapSelect");
    Image* dim = UIFactory::Img("Dim", mapSelect, Color(0, 0, 0, 0.45f), nullptr, true);
    // Negative insets push the dimming 200 past every edge of the screen's rect, so no undimmed
    // strip is left just outside it.
    UIFactory::Stretch(dim->Rect(), -200, -200, -200, -200);
    Text* title =
        Say(UIFactory::Label(mapSelect, "", 64, Ink, TextAnchor::MiddleCenter, FontStyle::Bold),
            Tx::ChooseTrack);
    UIFactory::AddOutline(title, Color(0, 0, 0, 0.35f), 3);
    // Between the back button and the star pill there is one line's room on a narrow screen.
    OneLine(title, 36);
    // The side margin of 330 clears the back button, which ends at 30 + 270 = 300, and keeps the
    // title centred by taking the same on the right.
    UIFactory::Row(title->Rect(), 36, 100, 330);
    RectTransform* back = Btn(mapSelect, Tx::Back, Btn2, Ink, 38, [this] { gm->GoToMenu(); });
    UIFactory::Place(back, Vec2(0, 1), Vec2(30, -30), Vec2(270, 94));
    mapStars = StarsPill(mapSelect, Vec2(1, 1), Vec2(-30, -30));
    cardsRoot = UIFactory::Rect("Cards", mapSelect);
    UIFactory::Frac(cardsRoot, Vec2(0.02f, 0.03f), Vec2(0.98f, 0.84f));
}

// HideAll has to come first, as it would otherwise hide the menu that was just switched on.
void UIManager::ShowMenu() {
    HideAll();
    menu->GetObject()->SetActive(true);
    RefreshMenu();
}

// Shared by the menu, the track select and the skins screen. It updates the star pills of all
// three whichever is visible, so none shows an old total when it opens.
void UIManager::RefreshMenu() {
    RefreshRemote();
    const std::string stars = std::to_string(SaveData::TotalStars());
    for (Text* t : {menuStars, mapStars, skinStars})
        if (t) t->SetText(stars);
    // Both badges are set either way on each call, so a claimed reward or a finished tutorial
    // clears its badge at the next refresh.
    tasksBadge->GetObject()->SetActive(Missions::AnyClaimable());
    tutorialBadge->GetObject()->SetActive(!SaveData::TutorialDone());
}

// Copies the current remote settings into the two boxes. It runs with every RefreshMenu, so a
// document that arrives while a screen is open appears at the next refresh rather than at once.
void UIManager::RefreshRemote() {
    const RemoteConfigData& c = RemoteConfig::Current();
    newsBox->GetObject()->SetActive(!c.news.empty());
    // The cap is applied before LineBreaks, so the limit counts the characters of the text as it
    // was received.
    newsText->SetText(
        RemoteConfig::LineBreaks(UIFactory::Capped(c.news, UIFactory::RemoteTextMaxCharacters)));
    const bool update = RemoteConfig::UpdateAvailable(AppVersion);
    updateBox->GetObject()->SetActive(update);
    // One branch is a stored string and the other a new one, so the conditional yields a
    // temporary, which the const reference keeps alive to the end of the function. With no remote
    // message, a latestVersion of "2.1" is put into the UpdateOffer text instead.
    const std::string& message = !c.updateMessage.empty()
                                     ? c.updateMessage
                                     : Texts::Format(Tx::UpdateOffer, {c.latestVersion});
    updateText->SetText(UIFactory::Capped(message, UIFactory::RemoteTextMaxCharacters));
}

void UIManager::OpenUpdateLink() {
    // The link is checked again here: the box may be stale after a new document.
    if (!RemoteConfig::UpdateAvailable(AppVersion)) return;
    // What gets opened is the result of UpdateLink, not the raw apkUrl, and an empty result means
    // that nothing is opened.
    std::string url = RemoteConfig::UpdateLink(RemoteConfig::Current().apkUrl);
    if (url.empty()) return;
    // A hook, when set, replaces SDL_OpenURL altogether; the two are never both called.
    if (OpenUrlHook)
        OpenUrlHook(url);
    else
        SDL_OpenURL(url.c_str());
}

// The cards are made anew on every visit, which is how tracks unlocked and records or stars won
// since the last one come to show.
void UIManager::ShowMapSelect() {
    HideAll();
    mapSelect->GetObject()->SetActive(true);
    RefreshMenu();
    RebuildCards();
}

void UIManager::RebuildCards() {
    // Without this, each visit would add a second set of cards on top of the old ones.
    DestroyChildren(cardsRoot);
    const int unlocked = SaveData::Unlocked();
    const auto& all = MapInfo::All();
    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
        if (all[i].IsTutorial) continue;
        // The unlocked count is compared with a zero-based index: with 3 unlocked, indices 0, 1
        // and 2 are open and 3 is locked. The free track is open whatever the count. BuildCard
        // places by the same index, so a skipped tutorial entry leaves its cell unused.
        BuildCard(i, all[i].IsFree || i < unlocked);
    }
}

void UIManager::BuildCard(int i, bool open) {
    const MapInfo& info = MapInfo::All()[i];
    Image* card =
        UIFactory::Img("Card" + std::to_string(i), cardsRoot, Card, UIFactory::Rounded(), true);
    UIFactory::DropShadow(card, 8, 0.3f);
    // Nothing of a remote name or colour tag reaches past the card.
    card->GetObject()->Add<RectMask>();
    // Five cards to a row: index 7 gives column 2, row 1, and spans 0.406 to 0.594 of the width.
    // Only two rows have a place, so the list must stay within ten entries; index 12 would land on
    // the same cell as 7.
    const int col = i % 5, row = i / 5;
    const float x0 = 0.01f + 0.198f * static_cast<float>(col);
    UIFactory::Frac(card->Rect(), Vec2(x0, row == 0 ? 0.52f : 0.0f),
                    Vec2(x0 + 0.188f, row == 0 ? 1.0f : 0.48f));
    // The open flag is copied into the handler, so a card keeps the state it was built with until
    // RebuildCards replaces it. A locked card still answers, with a thud.
    PlainButton(card, [this, i, open] {
        if (open) {
            if (Sfx::I) Sfx::I->Click();
            gm->StartMap(i);
        } else if (Sfx::I) {
            Sfx::I->Thud();
        }
    });

    Image* head = UIFactory::Img("Head", card, info.IsFree ? Lime : info.Sky, UIFactory::Rounded());
    // The head fills the upper 55% of the card, inset by 10 at the left, right and top; the texts
    // and stars share the 45% below.
    head->Rect()->AnchorMin = Vec2(0, 0.45f);
    head->Rect()->AnchorMax = Vec2(1, 1);
    head->Rect()->SetOffsetMin(Vec2(10, 0));
    head->Rect()->SetOffsetMax(Vec2(-10, -10));
    Image* ground = UIFactory::Img("Ground", head, info.GroundColor);
    UIFactory::Frac(ground->Rect(), Vec2(0.06f, 0.08f), Vec2(0.94f, 0.22f));
    Image* tramp = UIFactory::Img("Tramp", head, info.IsFree ? Black : info.Accent);
    // The trampoline's lower edge, 0.22, is the ground's upper edge, so it stands right on it.
    UIFactory::Frac(tramp->Rect(), Vec2(0.36f, 0.22f), Vec2(0.64f, 0.28f));
    // A lock covers the whole card: what it covers is not drawn, so that its own texts are
    // the only ones there (the head's colours still show the track through it).
    if (open) {
        Text* number = UIFactory::Label(head, info.IsFree ? "∞" : std::to_string(i + 1), 92,
                                        info.IsFree ? Black : Color(1, 1, 1, 1),
                                        TextAnchor::MiddleCenter, FontStyle::Bold);
        if (!info.IsFree) UIFactory::AddOutline(number, Color(0, 0, 0, 0.3f), 3);
        UIFactory::Frac(number->Rect(), Vec2(0, 0.25f), Vec2(1, 1));

        Text* name =
            UIFactory::Label(card, UIFactory::Capped(info.Name, UIFactory::NameMaxCharacters), 34,
                             Ink, TextAnchor::MiddleCenter, FontStyle::Bold);
        // A long name first shrinks from 34 down to 20, and only what still does not fit ends in
        // an ellipsis.
        name->SetBestFit(true, 20, 34);
        name->SetEllipsis(true);
        UIFactory::Frac(name->Rect(), Vec2(0.05f, 0.31f), Vec2(0.95f, 0.44f));

        // A best of 0 counts as no result yet and picks a text without a number. The free track
        // keeps its best apart from the indexed ones.
        const int best = info.IsFree ? SaveData::FreeBest() : SaveData::Best(i);
        std::string rec = best > 0 ? Texts::Format(Tx::Record, {std::to_string(best)})
                                   : Texts::Get(info.IsFree ? Tx::NoFinish : Tx::NoRecord);
        Text* record = UIFactory::Label(card, rec, 22, Gray);
        UIFactory::Frac(record->Rect(), Vec2(0.05f, 0.2f), Vec2(0.95f, 0.3f));

        if (info.IsFree) {
            Text* t = UIFactory::Label(card, Texts::Get(Tx::Practice), 24, Lime,
                                       TextAnchor::MiddleCenter, FontStyle::Bold);
            UIFactory::Frac(t->Rect(), Vec2(0.05f, 0.05f), Vec2(0.95f, 0.18f));
        } else {
            const int stars = SaveData::Stars(i);
            RectTransform* holder = UIFactory::Rect("Stars", card);
            UIFactory::Frac(holder, Vec2(0.15f, 0.04f), Vec2(0.85f, 0.19f));
            // Stars light up from the left: with 2 won, k = 0 and 1 take StarOn and k = 2 takes
            // StarOff. Each gets a third of the holder and keeps its aspect, so a wide card does
            // not stretch it.
            for (int k = 0; k < 3; ++k) {
                Image* s = UIFactory::Img("Star" + std::to_string(k), holder,
                                          k < stars ? StarOn : StarOff, UIFactory::Star());
                s->SetPreserveAspect(true);
                UIFactory::Frac(s->Rect(), Vec2(static_cast<float>(k) / 3, 0),
                                Vec2(static_cast<float>(k + 1) / 3, 1));
            }
        }
    } else {
        Image* lock =
            UIFactory::Img("Lock", card, Color(0.03f, 0.03f, 0.05f, 0.78f), UIFactory::Rounded());
        UIFactory::Stretch(lock->Rect(), 0, 0, 0, 0);
        // The zero-based i is also the printed number of the track before this one: the card at
        // index 3, which reads 4 once open, names track 3 here.
        Text* t = UIFactory::Label(lock, Texts::Format(Tx::Locked, {std::to_string(i)}), 34, Ink,
                                   TextAnchor::MiddleCenter, FontStyle::Bold);
        // On a narrow card the whole text shrinks rather than break "ЗАКРЫТО".
        t->SetBestFit(true, 20, 34);
        UIFactory::Stretch(t->Rect(), 10, 10, 10, 10);
    }
}

}  // namespace tw
