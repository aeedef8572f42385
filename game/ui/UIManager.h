#pragma once
// The whole interface: the canvas, every screen built once at start-up, and the operations
// the run flow shows them with. Screens are only shown, hidden and refreshed afterwards;
// the track cards, skin tabs and tiles and task rows are rebuilt when their screen is shown.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Math.h"
#include "engine/scene/Ref.h"
#include "engine/ui/UIVertex.h"
#include "game/core/Ctl.h"
#include "game/core/Texts.h"
#include "game/progress/SkinSlot.h"

namespace tw {

class Button;
class GridLayoutGroup;
class HoldButton;
class Image;
class Navigator;
class PopupFx;
class RectTransform;
class RunActions;
class ScoreSystem;
class StarPop;
class Text;
struct MapInfo;
struct Mission;

class UIManager : public Component {
public:
    static const Color Ink, Black, Btn2, Btn3, Gray, Lime, Card, Dim, StarOn, StarOff;
    /// Where an opened link goes instead of the platform (tests watch it here).
    static inline std::function<void(const std::string&)> OpenUrlHook;

    /// Builds the canvas and every screen, all hidden.
    void Init(RunActions* g);

    // --- shown by the run flow, one per state ---
    void ShowMenu();
    void ShowMapSelect();
    void ShowHud(const MapInfo& info);
    void ShowPause(bool on);
    void ShowResults(const MapInfo& info, int score, int stars, int best, bool newBest,
                     bool hasNext, int crashes, const std::string& bestTrick);
    void ShowReplay(bool on);
    void ShowSkins();
    void ShowTasks();
    void ShowSettings();
    void ShowHelp();

    // --- notifications ---
    void RefreshScore(const ScoreSystem& s);
    /// The track hint's place shows this instead, for the hint's usual time.
    void ShowHint(const std::string& text);
    void RefreshToggles();
    void RefreshMenu();
    void RefreshRemote();
    void Popup(const std::string& text, Color c);
    void ClearPopups();
    void MissionToast(const Mission& m);
    void ShowTutorialStep(int index, int total, const std::string& text,
                          std::optional<Ctl> highlight);
    void TutorialDone(int index);
    void HideTutorial();
    /// A text shown for a moment over any screen (a saved replay's file name).
    void Notice(const std::string& text);
    /// Rewrites the notice (shown as by Notice if it is not) and holds it up: it fades out
    /// only a while after the last call. For news that runs on, such as a save's progress.
    void UpdateNotice(const std::string& text);
    /// Every text again in the language shown now: the open screens at once, the others
    /// before they open.
    void Relabel();
    /// Back: closes help, tasks or settings, or leaves the skins screen; false when nothing
    /// was open.
    bool CloseOverlay();

    void Update() override;
    /// After every screen changed this frame: the HUD fitted to the screen's shape, the
    /// popups stacked, the toast and the notice put where they cover no text.
    void LateUpdate() override;

    // --- what tests and the script runner look at ---
    RectTransform* Root() const { return root; }
    RectTransform* Safe() const { return safe; }
    RectTransform* Screen(const std::string& name) const;
    HoldButton* Hold(Ctl c) const;
    int PopupCount() const;
    const std::string& ToastText() const;
    bool ToastVisible() const;
    /// A toast that found no free place yet: it shows as soon as one frees up.
    bool ToastWaiting() const { return toast.waiting; }
    Button* NextButton() const { return resNext; }
    /// Arrow keys and pad selection over the open screen or overlay.
    Navigator* Nav() const { return nav; }
    RectTransform* CardsRoot() const { return cardsRoot; }
    /// Opens the update link when one is offered (the update box's click).
    void OpenUpdateLink();

private:
    RectTransform* MakeScreen(const std::string& name);
    RectTransform* Panel(RectTransform* parent, Vec2 size);
    Text* StarsPill(RectTransform* parent, Vec2 anchor, Vec2 pos);
    RectTransform* Btn(const Component* parent, const std::string& label, Color bg, Color fg,
                       float size, std::function<void()> action);
    /// A button whose label follows the language; named after its Russian label, as every
    /// button is, so that a button keeps its name in every language.
    RectTransform* Btn(const Component* parent, Tx label, Color bg, Color fg, float size,
                       std::function<void()> action);
    /// t shows text() now and again after every change of language.
    Text* Say(Text* t, std::function<std::string()> text);
    Text* Say(Text* t, Tx key);
    void HideAll();
    /// Fits what a new safe-area size needs: the dialogs, the menu card and the replay's
    /// buttons.
    void FitPanels();
    void FitMenu(float width);
    void FitReplayButtons(float width);
    void FitSkins(float width);
    /// A label that must stay on one line: it shrinks down to minSize instead of wrapping.
    static void OneLine(Text* t, int minSize);
    /// Empties a rebuilt list (cards, skin tabs and tiles, task rows).
    static void DestroyChildren(RectTransform* rt);

    void BuildMenu();
    void BuildMapSelect();
    void BuildCard(int i, bool open);
    void BuildHud();
    void HoldControl(Ctl c, Tx label, std::optional<Tx> sub, Vec2 anchor, Vec2 pos, Vec2 size);
    void SetHintAlpha(float a);
    void BuildPause();
    void BuildResults();
    void BuildReplay();
    void RefreshReplay();
    void BuildSkins();
    void RebuildSkins();
    void BuildTasks();
    void RebuildTasks();
    void BuildSettings();
    void AddSetting(RectTransform* panel, float y, std::function<std::string()> label,
                    std::function<void()> toggle);
    void RebuildCards();
    void ResultsTexts();
    void BuildHelp();
    void BuildToast();
    void BuildNotice();
    /// A text shown for a few seconds over any screen, kept off every other text.
    struct Floating {
        Image* bg = nullptr;
        Text* text = nullptr;
        Vec2 home{0.0f};  // anchored position it prefers
        Vec2 size{0.0f};
        Color bgColor, textColor;
        float minText = 0;  // the smallest size its one-line text shrinks to (0: it wraps)
        float timer = 0;    // seconds left on screen; counts only while shown
        bool waiting = false;
    };
    void ShowFloating(Floating& f, const std::string& text);
    void PlaceFloating(Floating& f, const Floating& other);
    void TickFloating(Floating& f, float dt);
    void FitHud();
    void FitTutorialBox();
    void StackPopups();
    void BuildNav();
    Button* PrimaryOf(RectTransform* screen) const;
    /// The help's line of the pad layout, read from the layout itself.
    static std::string PadHelp();

    RunActions* gm = nullptr;
    /// The labels that follow the language, with what each shows.
    std::vector<std::pair<Ref<Text>, std::function<std::string()>>> said;
    std::vector<std::pair<RectTransform*, Vec2>> fits;
    Vec2 fittedFor{0.0f};  // the safe area's size the dialogs were last fitted to
    RectTransform* root = nullptr;
    RectTransform* safe = nullptr;
    RectTransform *menu = nullptr, *mapSelect = nullptr, *hud = nullptr, *pause = nullptr,
                  *results = nullptr, *skins = nullptr, *tasks = nullptr, *settings = nullptr,
                  *help = nullptr, *replayScreen = nullptr;

    // menu and track select
    Text *menuStars = nullptr, *mapStars = nullptr, *skinStars = nullptr;
    Image *tasksBadge = nullptr, *tutorialBadge = nullptr;
    RectTransform *newsBox = nullptr, *updateBox = nullptr, *menuCard = nullptr;
    std::vector<Text*> menuSmallRow;  // labels of one row: one size
    Vec3 menuRowFor{0.0f};            // the scale and box that size was found for
    Text *newsText = nullptr, *updateText = nullptr;
    RectTransform* cardsRoot = nullptr;

    // HUD
    const MapInfo* hudInfo = nullptr;  // the track the HUD was shown for
    int tutorialIndex = -1, tutorialTotal = 0;
    bool tutorialPraised = false;
    Text *scoreText = nullptr, *pendingText = nullptr, *mapNameText = nullptr, *hintText = nullptr;
    Image* hintBg = nullptr;
    float hintTimer = 0;
    /// The ghost lead the score line shows.
    std::optional<int> shownLead;
    RectTransform* freeToggles = nullptr;
    Text *slowText = nullptr, *moonText = nullptr;
    RectTransform* replayBtn = nullptr;
    RectTransform* popupLayer = nullptr;
    std::vector<Ref<PopupFx>> popups;
    Image* tutorialBox = nullptr;
    Text *tutorialStep = nullptr, *tutorialText = nullptr;
    bool tutorialFit = false;  // the box is sized to the step's text at the next pass
    float hintFade = 1;        // speeds the hint's countdown once it would hide the track
    Vec2 hudFittedFor{0.0f};
    std::string nameMeasured;  // the track name whose full width nameWidth is
    float nameWidth = 0;
    // Per-frame scratch, kept so that steady frames allocate nothing.
    std::vector<UIRect> keepClear, obstacles, obstaclesAll;
    struct StackItem {
        PopupFx* fx;
        float y, h, left, right;
    };
    std::vector<StackItem> stack;
    std::vector<UIRect> above, below;
    RectTransform* pauseBtn = nullptr;
    std::map<Ctl, HoldButton*> holds;

    // pause, results, replay
    Text *pauseGravText = nullptr, *pauseSlowText = nullptr;
    Text *resTitle = nullptr, *resScore = nullptr, *resBest = nullptr, *resNewBest = nullptr,
         *resInfo = nullptr;
    std::array<Image*, 3> resStars{};
    std::array<StarPop*, 3> resStarPops{};
    Button* resNext = nullptr;
    // What the results were shown with, for their texts in another language.
    struct ResultsShown {
        const MapInfo* info = nullptr;
        int best = 0, crashes = 0;
        std::string bestTrick;
    } resShown;
    Text *replayAngle = nullptr, *replaySpeed = nullptr;
    RectTransform* replayFill = nullptr;
    std::array<RectTransform*, 4> replayButtons{};
    Text* replaySaved = nullptr;

    // skins and tasks
    RectTransform *skinTabs = nullptr, *skinsContent = nullptr, *tasksContent = nullptr;
    RectTransform* skinsCard = nullptr;
    GridLayoutGroup* skinsGrid = nullptr;
    SkinSlot skinSlot = SkinSlot::Outfit;

    // toast and notice
    Floating toast, notice;

    Navigator* nav = nullptr;
};

}  // namespace tw
