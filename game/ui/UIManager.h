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
#include "game/core/Ctl.h"
#include "game/progress/SkinSlot.h"

namespace tw {

class Button;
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
    /// Back: closes help, tasks or settings, or leaves the skins screen; false when nothing
    /// was open.
    bool CloseOverlay();

    void Update() override;

    // --- what tests and the script runner look at ---
    RectTransform* Root() const { return root; }
    RectTransform* Safe() const { return safe; }
    RectTransform* Screen(const std::string& name) const;
    HoldButton* Hold(Ctl c) const;
    int PopupCount() const;
    const std::string& ToastText() const;
    bool ToastVisible() const;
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
    void HideAll();
    void FitPanels();
    /// A label that must stay on one line: it shrinks down to minSize instead of wrapping.
    static void OneLine(Text* t, int minSize);
    /// Empties a rebuilt list (cards, skin tabs and tiles, task rows).
    static void DestroyChildren(RectTransform* rt);

    void BuildMenu();
    void BuildMapSelect();
    void BuildCard(int i, bool open);
    void BuildHud();
    void HoldControl(Ctl c, const std::string& label, const std::string& sub, Vec2 anchor, Vec2 pos,
                     Vec2 size);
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
    void BuildHelp();
    void BuildToast();
    void BuildNotice();
    void BuildNav();
    Button* PrimaryOf(RectTransform* screen) const;
    /// The help's line of the pad layout, read from the layout itself.
    static std::string PadHelp();

    RunActions* gm = nullptr;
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
    RectTransform *newsBox = nullptr, *updateBox = nullptr;
    Text *newsText = nullptr, *updateText = nullptr;
    RectTransform* cardsRoot = nullptr;

    // HUD
    Text *scoreText = nullptr, *pendingText = nullptr, *mapNameText = nullptr, *hintText = nullptr;
    Image* hintBg = nullptr;
    float hintTimer = 0;
    RectTransform* freeToggles = nullptr;
    Text *slowText = nullptr, *moonText = nullptr;
    RectTransform* replayBtn = nullptr;
    RectTransform* popupLayer = nullptr;
    std::vector<Ref<PopupFx>> popups;
    Image* tutorialBox = nullptr;
    Text *tutorialStep = nullptr, *tutorialText = nullptr;
    std::map<Ctl, HoldButton*> holds;

    // pause, results, replay
    Text *pauseGravText = nullptr, *pauseSlowText = nullptr;
    Text *resTitle = nullptr, *resScore = nullptr, *resBest = nullptr, *resNewBest = nullptr,
         *resInfo = nullptr;
    std::array<Image*, 3> resStars{};
    std::array<StarPop*, 3> resStarPops{};
    Button* resNext = nullptr;
    Text *replayAngle = nullptr, *replaySpeed = nullptr;
    RectTransform* replayFill = nullptr;
    Text* replaySaved = nullptr;

    // skins and tasks
    RectTransform *skinTabs = nullptr, *skinsContent = nullptr, *tasksContent = nullptr;
    SkinSlot skinSlot = SkinSlot::Outfit;

    // toast and notice
    Image* toastBg = nullptr;
    Text* toastText = nullptr;
    float toastTimer = 0;
    Image* noticeBg = nullptr;
    Text* noticeText = nullptr;
    float noticeTimer = 0;

    Navigator* nav = nullptr;
};

}  // namespace tw
