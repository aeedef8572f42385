// The screens reached from the menu: skins, tasks, settings and help.
#include <cmath>

#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/fx/Sfx.h"
#include "game/progress/Missions.h"
#include "game/progress/SaveData.h"
#include "game/progress/Skins.h"
#include "game/ui/ButtonFx.h"
#include "game/ui/PanelIn.h"
#include "game/ui/Pulse.h"
#include "game/ui/RunActions.h"
#include "game/ui/UIFactory.h"
#include "game/ui/UIManager.h"

namespace tw {

namespace {

// The word is looked up in the language current at the call, so a caller has to ask again after a
// change of language or value instead of keeping the string.
std::string OnOff(Tx setting, bool on) {
    return Texts::Format(setting, {Texts::Get(on ? Tx::On : Tx::Off)});
}

// The two swatch colours a tile of a slot shows.
std::pair<Color, Color> Swatches(SkinSlot slot, const SkinItem& item, const Skin& cur) {
    // Most slots show the item's own colours. The exceptions borrow from the skin being worn, so a
    // tile previews how the item would look with it: a hair style has the current hair colour on
    // both halves.
    switch (slot) {
        case SkinSlot::Outfit:
            return {item.A, item.B};
        case SkinSlot::Hair:
            return {cur.HairColor.A, cur.HairColor.A};
        case SkinSlot::HairColor:
            return {item.A, item.A};
        case SkinSlot::Hat:
        case SkinSlot::Face:
            // Style 0 of a hat or face shows the neutral button colour on both halves instead of
            // the item's colours.
            if (item.Style == 0) return {UIManager::Btn3, UIManager::Btn3};
            return {item.A, item.B};
        case SkinSlot::Shoes:
            // Shoes that match the outfit take its third colour for the first half only; the
            // second stays the item's own.
            return {item.MatchOutfit ? cur.Outfit.C : item.A, item.B};
        case SkinSlot::Trail:
            if (item.MatchOutfit) return {cur.Outfit.A, cur.Outfit.A};
            return {item.A, item.B};
    }
    // Reached only by a slot value without a case above. With no default in the switch, the
    // compiler can still warn when a new slot is added and forgotten.
    return {item.A, item.B};
}

}  // namespace

// Sets up the card, the empty tab strip and the scrolling grid. Tabs and tiles come from
// RebuildSkins, which needs skinTabs, skinsContent and skinsGrid to be set here first.
void UIManager::BuildSkins() {
    skins = MakeScreen("Skins");
    Image* card = UIFactory::Img("Card", skins, Card, UIFactory::Rounded(), true);
    UIFactory::DropShadow(card, 10, 0.25f);
    card->GetObject()->Add<PanelIn>();
    UIFactory::Frac(card->Rect(), Vec2(0.03f, 0.05f), Vec2(0.55f, 0.95f));
    skinsCard = card->Rect();  // never narrower than its three columns of tiles (FitSkins)
    Text* title = Say(
        UIFactory::Label(card, "", 60, Ink, TextAnchor::MiddleCenter, FontStyle::Bold), Tx::Skins);
    UIFactory::Row(title->Rect(), 24, 80, 30);
    Text* sub = Say(UIFactory::Label(card, "", 26, Gray), Tx::SkinsHint);
    // One line, shrunk on a narrow card: two would run into the tabs.
    OneLine(sub, 16);
    UIFactory::Row(sub->Rect(), 100, 40, 30);
    skinTabs = UIFactory::Rect("Tabs", card);
    UIFactory::Row(skinTabs, 146, 136, 30);

    // Fully transparent: this image only serves as the viewport, and its mask cuts off tiles
    // scrolled past the edges.
    Image* grid = UIFactory::Img("Grid", card, Color(0, 0, 0, 0), nullptr, true);
    grid->GetObject()->Add<RectMask>();
    auto* scroll = grid->GetObject()->Add<ScrollRect>();
    scroll->Horizontal = false;
    scroll->ScrollSensitivity = 40;
    grid->Rect()->AnchorMin = Vec2(0, 0);
    grid->Rect()->AnchorMax = Vec2(1, 1);
    // The insets clear what lies above and below: the back button ends at 26 + 90 = 116, under the
    // 130, and the tabs end at 146 + 136 = 282, above the 298.
    grid->Rect()->SetOffsetMin(Vec2(30, 130));
    grid->Rect()->SetOffsetMax(Vec2(-30, -298));
    skinsContent = UIFactory::Rect("Content", grid);
    // Anchored to the top edge with the pivot there too, so the content grows downwards as rows
    // are added and the first row stays in place. The zero width delta makes it as wide as the
    // viewport.
    skinsContent->AnchorMin = Vec2(0, 1);
    skinsContent->AnchorMax = Vec2(1, 1);
    skinsContent->Pivot = Vec2(0.5f, 1);
    skinsContent->AnchoredPosition = Vec2(0, 0);
    skinsContent->SizeDelta = Vec2(0, 0);
    auto* layout = skinsContent->GetObject()->Add<GridLayoutGroup>();
    skinsGrid = layout;
    // Three columns need 3 * 220 + 2 * 16 = 692 of width. RebuildSkins reads the cell's height
    // back through skinsGrid, so it must not assume 150.
    layout->CellSize = Vec2(220, 150);
    layout->Spacing = Vec2(16, 16);
    layout->Constraint = GridLayoutGroup::ConstraintMode::FixedColumnCount;
    layout->ConstraintCount = 3;
    layout->ChildAlignment = TextAnchor::UpperCenter;
    // The fitter takes the content's height from the grid: 7 tiles make 3 rows, 3 * 150 + 2 * 16 =
    // 482. The scroll range follows from that without any code when the tab changes.
    auto* fitter = skinsContent->GetObject()->Add<ContentSizeFitter>();
    fitter->VerticalFit = ContentSizeFitter::FitMode::PreferredSize;
    scroll->Content = Ref<RectTransform>(skinsContent);
    scroll->Viewport = Ref<RectTransform>(grid->Rect());

    RectTransform* back = Btn(card, Tx::Back, Btn3, Ink, 38, [this] { ShowMenu(); });
    UIFactory::Place(back, Vec2(0.5f, 0), Vec2(0, 26), Vec2(380, 90));
    skinStars = StarsPill(skins, Vec2(1, 1), Vec2(-30, -30));
}

// The tiles are rebuilt on each visit because the star total, and so what is unlocked, may have
// changed since the last one.
void UIManager::ShowSkins() {
    HideAll();
    skins->GetObject()->SetActive(true);
    RefreshMenu();
    RebuildSkins();
}

// Makes tabs and tiles anew from skinSlot and the saved choice. Picking a tab or an unlocked tile
// changes that state and then calls this again, so no widget is ever recoloured in place.
void UIManager::RebuildSkins() {
    DestroyChildren(skinTabs);
    for (int s = 0; s < Skins::SlotCount; ++s) {
        const auto slot = static_cast<SkinSlot>(s);
        const bool cur = slot == skinSlot;
        RectTransform* tab = Btn(skinTabs, Skins::SlotKey(slot), cur ? Lime : Btn2,
                                 cur ? Black : Ink, 24, [this, slot] {
                                     skinSlot = slot;
                                     RebuildSkins();
                                 });
        const float fs = static_cast<float>(s);
        // The first four tabs share the upper row in quarters and the rest the lower one in
        // thirds: s = 5 spans 0.338 to 0.662. The numbers are made for seven slots; an eighth
        // would run out of the strip on the right.
        if (s < 4)
            UIFactory::Frac(tab, Vec2(0.25f * fs + 0.005f, 0.52f),
                            Vec2(0.25f * (fs + 1) - 0.005f, 1));
        else
            UIFactory::Frac(tab, Vec2((fs - 4) / 3 + 0.005f, 0),
                            Vec2((fs - 3) / 3 - 0.005f, 0.48f));
    }

    DestroyChildren(skinsContent);
    const auto& items = Skins::Of(skinSlot);
    const int selected = SaveData::GetSkin(skinSlot);
    const int stars = SaveData::TotalStars();
    const Skin current = Skins::Current();
    // Tiles keep their own copy of the slot, so a click saves to the slot the tile was made for
    // and does not depend on the member, which the tabs change.
    const SkinSlot slot = skinSlot;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const SkinItem& item = items[i];
        // Cost is a threshold on the star total, not a payment: 12 stars open an item of cost 10,
        // and choosing it takes nothing away.
        const bool unlocked = stars >= item.Cost;
        // The inner image is inset by 6, so the tile's own colour shows as a frame. Lime marks the
        // selected item; on the others the frame has the inner colour and cannot be seen. A
        // selected item that is locked gets no mark either.
        Image* tile =
            UIFactory::Img(item.Name, skinsContent, i == selected && unlocked ? Lime : Btn2,
                           UIFactory::Rounded(), true);
        Image* inner = UIFactory::Img("Inner", tile, Btn2, UIFactory::Rounded());
        UIFactory::Stretch(inner->Rect(), 6, 6, 6, 6);
        auto [ca, cb] = Swatches(slot, item, current);
        Image* a = UIFactory::Img("A", inner, ca, UIFactory::Rounded());
        UIFactory::Frac(a->Rect(), Vec2(0.08f, 0.45f), Vec2(0.5f, 0.9f));
        Image* b = UIFactory::Img("B", inner, cb, UIFactory::Rounded());
        UIFactory::Frac(b->Rect(), Vec2(0.5f, 0.45f), Vec2(0.92f, 0.9f));
        Text* name = UIFactory::Label(inner, Texts::Get(item.Label), 26, Ink,
                                      TextAnchor::MiddleCenter, FontStyle::Bold);
        OneLine(name, 16);
        UIFactory::Frac(name->Rect(), Vec2(0.02f, 0.08f), Vec2(0.98f, 0.42f));
        if (!unlocked) {
            Image* lock = UIFactory::Img("Lock", tile, Color(0.02f, 0.02f, 0.04f, 0.78f),
                                         UIFactory::Rounded());
            UIFactory::Stretch(lock->Rect(), 0, 0, 0, 0);
            // The price sits over the swatches, which hold no text, and leaves the name free.
            const float h = skinsGrid->CellSize.y, up = 6 + 0.675f * (h - 12) - h / 2;
            Image* star = UIFactory::Img("Star", lock, StarOn, UIFactory::Star());
            UIFactory::Place(star->Rect(), Vec2(0.5f, 0.5f), Vec2(-40, up), Vec2(50, 50));
            Text* cost = UIFactory::Label(lock, std::to_string(item.Cost), 40, Ink,
                                          TextAnchor::MiddleLeft, FontStyle::Bold);
            UIFactory::Place(cost->Rect(), Vec2(0.5f, 0.5f), Vec2(0, up), Vec2(100, 60));
            // With the pivot on its left edge the number starts at the centre line and grows to
            // the right, clear of the star, which ends at -40 + 25 = -15.
            cost->Rect()->Pivot = Vec2(0, 0.5f);
        }
        auto* button = tile->GetObject()->Add<Button>();
        button->SetTargetGraphic(tile);
        tile->GetObject()->Add<ButtonFx>();
        button->OnClick.Add([this, slot, i, unlocked] {
            if (!unlocked) {
                if (Sfx::I) Sfx::I->Thud();
                return;
            }
            if (Sfx::I) Sfx::I->Click();
            // The choice is saved before ApplySkin, which is given no item and so has to find it
            // elsewhere. The rebuild comes last, to move the lime frame and to recolour swatches
            // that follow the worn skin.
            SaveData::SetSkin(slot, i);
            gm->ApplySkin();
            RebuildSkins();
        });
    }
}

// Builds the dialog with an empty list; RebuildTasks makes the rows on each opening.
void UIManager::BuildTasks() {
    tasks = MakeScreen("Tasks");
    RectTransform* p = Panel(tasks, Vec2(1400, 940));
    Text* title =
        Say(UIFactory::Label(p, "", 60, Ink, TextAnchor::MiddleCenter, FontStyle::Bold), Tx::Tasks);
    UIFactory::Row(title->Rect(), 26, 80, 40);
    Text* sub = Say(UIFactory::Label(p, "", 28, Gray), Tx::TasksHint);
    UIFactory::Row(sub->Rect(), 104, 40, 40);
    RectTransform* holder = UIFactory::Rect("ListHolder", p);
    holder->AnchorMin = Vec2(0, 0);
    holder->AnchorMax = Vec2(1, 1);
    // The list stays clear of the Done button, which ends at 30 + 96 = 126, and of the hint, which
    // ends at 104 + 40 = 144.
    holder->SetOffsetMin(Vec2(40, 140));
    holder->SetOffsetMax(Vec2(-40, -160));
    // Set by ScrollList through its last parameter; the Stretch below relies on that.
    ScrollRect* scroll = nullptr;
    tasksContent = UIFactory::ScrollList(holder, 12, scroll);
    UIFactory::Stretch(scroll->GetObject()->Get<RectTransform>(), 0, 0, 0, 0);
    // Hiding the dialog is enough to return, as ShowTasks leaves the screen under it active. The
    // refresh brings that screen's badge and stars up to date.
    RectTransform* done = Btn(p, Tx::Done, Lime, Black, 42, [this] {
        tasks->GetObject()->SetActive(false);
        RefreshMenu();
    });
    UIFactory::Place(done, Vec2(0.5f, 0), Vec2(0, 30), Vec2(400, 96));
}

// No HideAll here, unlike ShowSkins: the dialog opens over the current screen.
void UIManager::ShowTasks() {
    tasks->GetObject()->SetActive(true);
    RebuildTasks();
}

void UIManager::RebuildTasks() {
    DestroyChildren(tasksContent);
    for (const Mission& m : Missions::All()) {
        const bool done = Missions::Done(m), claimed = Missions::Claimed(m);
        // Progress beyond the target is cut for display: 14 of 10 reads "10 / 10".
        const int shown = std::min(Missions::Progress(m), m.Target);
        Image* row =
            UIFactory::Img(m.Id, tasksContent, claimed ? Color(0.12f, 0.13f, 0.15f, 1) : Btn2,
                           UIFactory::Rounded());
        // Only the height is set; the width is kept as it is.
        row->Rect()->SizeDelta = Vec2(row->Rect()->SizeDelta.x, 118);
        Text* title = UIFactory::Label(row, Texts::Get(m.Title), 34, claimed ? Gray : Ink,
                                       TextAnchor::UpperLeft, FontStyle::Bold);
        UIFactory::Place(title->Rect(), Vec2(0, 1), Vec2(28, -14), Vec2(760, 46));
        Text* desc = UIFactory::Label(row, Texts::Get(m.Desc), 24, Gray, TextAnchor::UpperLeft);
        UIFactory::Place(desc->Rect(), Vec2(0, 1), Vec2(28, -58), Vec2(760, 34));
        Image* bar = UIFactory::Img("Bar", row, Color(0, 0, 0, 0.4f), UIFactory::Rounded());
        UIFactory::Place(bar->Rect(), Vec2(0, 0), Vec2(28, 14), Vec2(560, 14));
        Image* fill = UIFactory::Img("Fill", bar, done ? Lime : Color(1, 0.8f, 0.15f, 1),
                                     UIFactory::Rounded());
        // A target of 0 counts as complete, which also avoids dividing by zero.
        const float frac =
            m.Target > 0 ? static_cast<float>(shown) / static_cast<float>(m.Target) : 1.0f;
        // The fill never gets narrower than 3% of the bar, 16.8 of its 560, so 1 of 100 and even
        // no progress still show a small mark.
        UIFactory::Frac(fill->Rect(), Vec2(0, 0), Vec2(std::max(0.03f, frac), 1));
        Text* prog = UIFactory::Label(row, std::to_string(shown) + " / " + std::to_string(m.Target),
                                      22, Gray, TextAnchor::MiddleLeft);
        UIFactory::Place(prog->Rect(), Vec2(0, 0), Vec2(604, 4), Vec2(160, 34));
        Image* star = UIFactory::Img("Star", row, StarOn, UIFactory::Star());
        // The right side is laid out from right edges, hence the pivots at 1. The button or status
        // covers -260 to -20, the reward -380 to -300, and the star ends at -380, where the reward
        // begins.
        UIFactory::Place(star->Rect(), Vec2(1, 0.5f), Vec2(-380, 0), Vec2(54, 54));
        star->Rect()->Pivot = Vec2(1, 0.5f);
        // Appended, not "+" + to_string: GCC 12 at -O3 takes a literal put in front of a
        // temporary for an overlapping copy (a false -Wrestrict) and fails the build.
        std::string plus = "+";
        plus += std::to_string(m.Reward);
        Text* reward =
            UIFactory::Label(row, plus, 40, Ink, TextAnchor::MiddleLeft, FontStyle::Bold);
        UIFactory::Place(reward->Rect(), Vec2(1, 0.5f), Vec2(-300, 0), Vec2(80, 60));
        reward->Rect()->Pivot = Vec2(1, 0.5f);
        RectTransform* end;
        if (done && !claimed) {
            // The handler keeps a pointer to the mission itself, so the list from Missions::All()
            // has to outlive the row and must not move its elements.
            const Mission* mp = &m;
            end = Btn(row->Rect(), Tx::Claim, Lime, Black, 32, [this, mp] {
                // When Claim refuses, nothing is played or rebuilt. After a success the row is
                // remade as claimed, and RefreshMenu updates the stars and the badge behind the
                // dialog.
                if (!Missions::Claim(*mp)) return;
                if (Sfx::I) Sfx::I->Fanfare();
                RebuildTasks();
                RefreshMenu();
            });
            end->GetObject()->Add<Pulse>()->Amount = 0.04f;
        } else {
            Text* t =
                UIFactory::Label(row, Texts::Get(claimed ? Tx::Claimed : Tx::InProgress), 28,
                                 claimed ? Lime : Gray, TextAnchor::MiddleCenter, FontStyle::Bold);
            end = t->Rect();
        }
        // Button and status text share one place, so the row does not shift when a mission changes
        // state.
        UIFactory::Place(end, Vec2(1, 0.5f), Vec2(-20, 0), Vec2(240, 84));
        end->Pivot = Vec2(1, 0.5f);
    }
}

// Each row is a pair of functions, one that reads the setting into a label and one that changes
// it. Rows are 94 apart and 86 high; the last ends at 792 + 86 = 878, and the Done button starts
// at 1030 - 36 - 100 = 894, so another row needs a taller panel.
void UIManager::BuildSettings() {
    settings = MakeScreen("Settings");
    // Eight rows, a little closer than a row apart, keep the dialog about its old height.
    RectTransform* p = Panel(settings, Vec2(720, 1030));
    Text* title = Say(UIFactory::Label(p, "", 60, Ink, TextAnchor::MiddleCenter, FontStyle::Bold),
                      Tx::Settings);
    UIFactory::Row(title->Rect(), 36, 90, 40);
    AddSetting(
        p, 134, [] { return OnOff(Tx::SettingSound, SaveData::Sound()); },
        [] { SaveData::SetSound(!SaveData::Sound()); });
    AddSetting(
        p, 228, [] { return OnOff(Tx::SettingVibration, SaveData::Vibration()); },
        [] { SaveData::SetVibration(!SaveData::Vibration()); });
    AddSetting(
        p, 322, [] { return OnOff(Tx::SettingShadows, SaveData::Shadows()); },
        [this] {
            // Of the on/off rows only this one also calls gm, and only after the new value is
            // saved.
            SaveData::SetShadows(!SaveData::Shadows());
            gm->ApplyShadows();
        });
    AddSetting(
        p, 416, [] { return OnOff(Tx::SettingEffects, SaveData::PostEffects()); },
        [] { SaveData::SetPostEffects(!SaveData::PostEffects()); });
    AddSetting(
        p, 510,
        [] {
            // Rounded rather than cut, as the product may fall just short of a whole number:
            // 114.99 reads 115, where a plain cast would give 114.
            return Texts::Format(
                Tx::SettingBrightness,
                {std::to_string(static_cast<int>(std::lround(100 * SaveData::Brightness())))});
        },
        [] {
            // Steps to the next level and wraps from the last to the first: with 4 levels, index 3
            // goes to 0. The size is cast so that the remainder is taken between signed numbers.
            SaveData::SetBrightnessIndex((SaveData::BrightnessIndex() + 1) %
                                         static_cast<int>(SaveData::BrightnessLevels.size()));
        });
    AddSetting(
        p, 604,
        [] {
            // The order must match the quality index: 0 is auto, 1 high, 2 low. If
            // QualityChoiceCount grows, a name has to be added here; the compiler would quietly
            // fill the gap with the zero value of Tx.
            static constexpr Tx names[SaveData::QualityChoiceCount] = {
                Tx::QualityAuto, Tx::QualityHigh, Tx::QualityLow};
            return Texts::Format(Tx::SettingQuality, {Texts::Get(names[SaveData::QualityIndex()])});
        },
        [] {
            SaveData::SetQualityIndex((SaveData::QualityIndex() + 1) %
                                      SaveData::QualityChoiceCount);
        });
    AddSetting(
        p, 698, [] { return OnOff(Tx::SettingGhost, SaveData::Ghost()); },
        [] { SaveData::SetGhost(!SaveData::Ghost()); });
    // Every screen takes the new language at once.
    AddSetting(
        p, 792, [] { return Texts::Get(Tx::SettingLanguage); },
        [this] { gm->SetLanguage(Texts::Current() == Lang::Ru ? Lang::En : Lang::Ru); });
    // Done only hides the dialog; a row acts as soon as it is pressed, so nothing is left to apply
    // or undo here.
    RectTransform* done =
        Btn(p, Tx::Done, Lime, Black, 42, [this] { settings->GetObject()->SetActive(false); });
    UIFactory::Place(done, Vec2(0.5f, 0), Vec2(0, 36), Vec2(400, 100));
}

// Adds one row that runs toggle when pressed and then shows what label returns. The label is
// called again each time, so it must read the setting afresh and not keep a value.
void UIManager::AddSetting(RectTransform* panel, float y, std::function<std::string()> label,
                           std::function<void()> toggle) {
    // Named after its Russian label at the start, as every button is.
    const Lang shown = Texts::Current();
    // The language is switched for everyone during this one call and put back before the visible
    // text is set, so label should do nothing but build its string.
    Texts::Set(Lang::Ru);
    const std::string name = label();
    Texts::Set(shown);
    // The click handler is made before the button, and so before its Text exists. Both sides share
    // this cell: it starts null and is filled once the button is there, which is why the handler
    // checks it.
    auto text = std::make_shared<Text*>(nullptr);
    RectTransform* b = Btn(panel, name, Btn3, Ink, 38, [text, label, toggle] {
        // The change comes first so that the label shows the new state: pressing a row that is on
        // saves off, then reads it back.
        toggle();
        if (*text) (*text)->SetText(label());
    });
    *text = Say(b->GetObject()->GetInChildren<Text>(), label);
    UIFactory::Row(b, y, 86, 80);
}

// Nothing is rebuilt here, as each row renews its own text when pressed. The dialog opens over the
// current screen.
void UIManager::ShowSettings() {
    settings->GetObject()->SetActive(true);
}

void UIManager::BuildHelp() {
    help = MakeScreen("Help");
    RectTransform* p = Panel(help, Vec2(1500, 940));
    Text* title = Say(UIFactory::Label(p, "", 58, Ink, TextAnchor::MiddleCenter, FontStyle::Bold),
                      Tx::HowToPlay);
    UIFactory::Row(title->Rect(), 28, 84, 40);
    // Passed as a function, not a finished string, so the text can be put together again in
    // another language. The closing tag is added last, so the two parts before it must leave one
    // colour tag open.
    Text* body = Say(UIFactory::Label(p, "", 30, Ink, TextAnchor::UpperLeft),
                     [] { return Texts::Get(Tx::HelpBody) + PadHelp() + "</color>"; });
    body->SetLineSpacing(1.12f);
    // The layout lines below the how-to may take the text past its box: it shrinks instead of
    // running under the button.
    body->SetBestFit(true, 22, 30);
    // The box ends at 130 + 660 = 790, and the button below starts at 940 - 30 - 100 = 810.
    UIFactory::Row(body->Rect(), 130, 660, 60);
    RectTransform* ok =
        Btn(p, Tx::GotIt, Lime, Black, 42, [this] { help->GetObject()->SetActive(false); });
    UIFactory::Place(ok, Vec2(0.5f, 0), Vec2(0, 30), Vec2(400, 100));
}

// Opens over the current screen without hiding it, which is why the button in BuildHelp only has
// to switch this one off.
void UIManager::ShowHelp() {
    help->GetObject()->SetActive(true);
}

}  // namespace tw
