#pragma once
// The single root component: builds the camera, sun, sound and remote configuration at
// creation, owns the world's look and gravity per track, and runs the game's states.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Math.h"
#include "game/camera/CameraFollow.h"
#include "game/camera/ReplayGif.h"
#include "game/core/GameState.h"
#include "game/core/Gravity.h"
#include "game/core/InputState.h"
#include "game/core/RunRecord.h"
#include "game/core/Texts.h"
#include "game/progress/ScoreSystem.h"
#include "game/run/VisualFigure.h"
#include "game/ui/RunActions.h"

namespace tw {

class BlobShadow;
class Camera;
class DemoPilot;
class GhostVisual;
class Level;
class Light;
class Loop;
class PlayerController;
class PostFx;
class RemoteConfig;
class Surface;
class Replay;
class Tutorial;
class UIManager;
struct MapInfo;
struct Mission;

class GameManager : public Component, public RunActions {
public:
    /// The single instance; null when none.
    static inline GameManager* I = nullptr;
    /// The player's gravity level multiplier; 1 outside tracks.
    static inline float& GravityMul = Gravity::Mul;
    /// Gravity magnitude before multipliers, m/s²; the remote document may change it.
    static inline float& BaseGravity = Gravity::Base;
    /// The physics step at normal speed.
    static constexpr float BaseFixedDt = 0.016666668f;

    static constexpr std::array<float, 6> GravityLevels{1.0f, 0.7f, 0.5f, 0.35f, 0.2f, 1.5f};
    static constexpr std::array<Tx, 6> GravityNames{Tx::Gravity100, Tx::Gravity70,
                                                    Tx::Gravity50,  Tx::GravityMoon,
                                                    Tx::Gravity20,  Tx::GravityHeavy};
    static constexpr std::array<float, 4> SlowLevels{1.0f, 0.75f, 0.5f, 0.3f};
    static constexpr std::array<Tx, 4> SlowNames{Tx::Slow100, Tx::Slow75, Tx::Slow50, Tx::Slow30};

    GameState State = GameState::Menu;
    /// The built track or menu demo track; null when none.
    Level* CurrentLevel = nullptr;
    /// The current athlete; null when none. A respawn on the same track in the same look
    /// brings the same athlete back (PlayerController::Respawns counts it).
    PlayerController* Player = nullptr;
    /// Respawns reuse the athlete's objects; off, every respawn builds a new athlete (kept to
    /// compare the two).
    bool ReuseAthlete = true;
    /// Created with the game manager, never replaced, reset per run.
    ScoreSystem Score;
    int MapIndex = 0;
    Camera* Cam = nullptr;
    int Crashes = 0;

    // --- start-up and world setup ---
    void Awake() override;
    void OnDestroy() override;
    /// The world look of a catalogue entry: sky, ambient light, fog, sun, post-processing.
    void ApplyTheme(const MapInfo& info);
    /// Gravity from the base, the track's scale and the player's level.
    void ApplyGravity();
    /// Sun shadows follow the saved setting.
    void ApplyShadows();
    /// Time scale and physics step from pause and slow motion.
    void ApplyTime();
    void ResetTime();
    /// Re-applies the current track's look and gravity after a remote document.
    void OnRemoteConfig();

    // --- run flow ---
    std::string GravityLabel() const;
    std::string SlowLabel() const;
    /// The player's chosen permanent slow motion.
    float BaseSlow() const;
    /// A level exists and it is not the menu demo.
    bool InGame() const;

    void GoToMenu();
    void GoToMapSelect();
    void StartMap(int index);
    void Restart() { StartMap(MapIndex); }
    /// Leaves the run for the track selection (free mode's best is kept).
    void LeaveRun();
    void NextMap();
    void Pause();
    void Resume();
    void CycleSlow();
    void CycleGravity();
    void ApplySkin();
    void SetLanguage(Lang lang) override;
    void SlowMo(float scale, float duration);

    // Reports from the athlete; calls about any athlete other than Player are ignored.
    void OnPlayerCrashed(PlayerController* p);
    void OnNet(PlayerController* p);
    void OnLanded(PlayerController* p, Surface* s, Vec3 feet);
    void OnFinish(PlayerController* p);
    void ResetPlayer(PlayerController* p);
    /// A new drop of the demo athlete (the menu's demo track only).
    void RespawnDemo();
    void CameraKick(float amount);

    void Update() override;

    // --- the interface (GameManagerInterface.cpp) ---
    UIManager* UI() const { return ui; }
    const ScoreSystem& RunScore() const override { return Score; }
    void KeepClear(std::vector<UIRect>& out) const override;
    bool HasReplay() const override;
    std::string ReplayAngleName() const override;
    float ReplaySpeed() const override;
    float ReplayProgress() const override;
    void NextReplayAngle() override;
    void NextReplaySpeed() override;
    void SaveReplayGif() override;
    /// Results last shown: their stars; -1 before any.
    int LastStars() const { return lastStars; }
    /// Asked when Back is pressed on the menu: a phone quits there, and so does the desktop;
    /// the browser's ignores it (a page is not quit).
    static inline std::function<void()> QuitHook;

    // --- replay and tutorial (GameManagerReplay.cpp) ---
    /// The replay recorder and player on the root object.
    Replay* ReplayCtl = nullptr;
    /// The tutorial's lessons on the root object.
    Tutorial* Tut = nullptr;
    /// The replay screen is to be shown (true) or hidden (false). Closing a replay opened
    /// from the pause screen leaves the state Paused: the pause screen comes back then.
    Event<bool> ReplayShown;

    /// Enough is recorded, an athlete exists, and a track is being played or paused.
    bool CanReplay() const;
    void StartReplay();
    void StopReplay();
    /// Marks the tutorial done and goes to track selection.
    void SkipTutorial();
    /// The menu's "play": the tutorial track until the tutorial is done, then track selection.
    void Play();
    /// Writes what the replay holds as an animated GIF (480×270, 25 per second) without
    /// stalling frames; done gets the file name or the error on the main thread. Playing
    /// pauses first so that the saved seconds stay put. False with a reason, and done never
    /// called, when nothing can be saved or the file cannot be made.
    bool SaveReplay(const std::string& path, ReplayGif::Done done, std::string* error = nullptr);
    /// The same into the data folder as "replay_<date>_<time>.gif".
    bool SaveReplay(ReplayGif::Done done, std::string* error = nullptr);
    ReplayGif* ReplayExport() const { return replayGif; }

    /// The demo athlete's control record.
    InputState& DemoInput() { return demoInput; }

    // --- runs and ghosts (GameManagerGhost.cpp) ---
    /// How the raced ghost came to be: the player's own best, or a run opened from a file
    /// whose claims replaying its controls confirmed (or not, or on another build).
    enum class GhostMark { Own, Verified, Unverified, OtherVersion };
    /// The run being played as it is recorded (campaign tracks and the tutorial).
    const RunRecord& Recording() const { return recording; }
    /// The ghost raced now, or null (no best run, the setting off, not on a track).
    const RunRecord* Ghost() const;
    GhostMark GhostKind() const { return ghostOpened ? openedMark : GhostMark::Own; }
    GhostVisual* GhostFigure() const { return ghostVisual; }
    /// Game seconds into the ghost's run: from the start, or the last reset.
    float GhostTime() const;
    /// The player's total minus the ghost's banked score at the same moment.
    std::optional<int> GhostLead() const override;
    std::string GhostResult() const override;
    std::string GhostNote() const;
    /// Races `run` (with poses) on its track from now on, marked as it checked, and starts
    /// the track.
    void RaceOpened(RunRecord run, GhostMark mark);
    /// Every physics step reads its controls from run instead of the player (replaying a
    /// run); null gives them back. Takes effect at the next track start.
    void PlayControls(const RunRecord* run) { playback = run; }
    /// The finished run as it is sent: its file name "run_<track>_<date>_<time>.twrun" and
    /// its bytes (controls, no poses), or false with a reason.
    bool SentRun(std::string& name, std::string& bytes, std::string* error = nullptr) const;
    /// Writes the finished run's controls as SentRun names them in the data folder; its path,
    /// or false with a reason.
    bool ShareRun(std::string& path, std::string* error = nullptr);
    /// The results screen's share button: writes the file and tells where (the browser
    /// downloads it and copies a link instead).
    void ShareRunNow() override;
    /// Hands a shared run's file to the page (the browser); unset elsewhere.
    static inline std::function<bool(const std::string& name, const std::string& bytes)> ShareHook;
    /// The start of every physics step (the loop's BeforeStep): timers, the fall check, the
    /// run's controls recorded or played back.
    void StepRun();
    CameraFollow* Follow() const { return follow; }
    DemoPilot* Pilot() const { return pilot; }
    PostFx* Post() const { return postFx; }
    Light* Sun() const { return sun; }
    const std::shared_ptr<Material>& SkyMaterial() const { return sky; }
    bool Paused() const { return paused; }
    bool Finished() const { return finished; }
    float SlowScale() const { return slowScale; }
    float RespawnTimer() const { return respawnTimer; }
    float ResultsTimer() const { return resultsTimer; }

private:
    /// Nothing the athlete does scores or reaches the run any more; locked, it ignores controls.
    void TakeOutOfPlay(PlayerController* p, bool lock);

    void CreateCamera();
    /// The pointer dispatcher (when none exists) and the interface, wired to the run.
    void CreateInterface();
    /// The score's, the tutorial's and the replay's news reach the interface.
    void WireInterface();
    void OnFocus(bool focused);
    /// The replay, its export and the tutorial on the root object, wired to the run.
    void CreateReplayAndTutorial();
    /// Leaving a track: the replay stops and forgets, the camera leaves it, lessons end.
    void UnloadReplayAndTutorial();
    /// The tutorial track begins the lessons, every other track stops them.
    void StartTutorialFor(const MapInfo& info);
    /// The athlete reports through events; only the current athlete's count.
    void WireAthleteEvents();
    void CreateLight();
    void OnMissionCompleted(const Mission& m);
    void Unload();
    void BuildDemo();
    void SpawnPlayer(bool isDemo);
    void Respawn();
    void ShowResults();
    void Back();
    /// The athlete's centre of mass below the level's KillY: a fall.
    void CheckFallen();
    /// The blob shadow follows the current athlete and looks past athletes' own bodies.
    void WireBlobShadow(BlobShadow* blob);
    /// What the camera follows: the level's spawn and the athlete.
    CameraFollow::Target CameraTarget() const;
    // --- free mode ---
    /// The free-mode run's total becomes the saved best when it beats it. Called whenever a
    /// run can end or be lost: unload, pause (also on the way to the background), teardown.
    void SaveFreeBest();
    /// The course streamer of a free-mode track follows the current athlete.
    void WireFreeRunner(Level* level);
    /// The track builder's entry points.
    Level* BuildTrack(int index);
    Level* BuildDemoTrack();

    // --- runs and ghosts ---
    void BeginRunRecord();
    /// The best run of the track, unless already held.
    void LoadBestRun(int track);
    /// The finished run becomes the track's best (a new record).
    void KeepBestRun();
    /// The ghost follows the run's clock.
    void UpdateGhost();
    /// Controls of this step: recorded, or played back from a run.
    void StepRunRecord();
    RunRecord recording;
    RunRecord best;
    int bestTrack = -1;
    RunRecord opened;
    bool ghostOpened = false;
    GhostMark openedMark = GhostMark::Own;
    GhostVisual* ghostVisual = nullptr;
    bool recordingOn = false;
    double runStart = 0, ghostStart = 0;
    const RunRecord* playback = nullptr;
    size_t playCursor = 0;
    std::array<bool, InputState::Count> playHeld{};
    /// The ghost's standing when the results were shown.
    std::optional<int> finalLead;

    VisualFigure replayFigure;
    ReplayGif* replayGif = nullptr;
    /// The replay screen's save is running: its progress is kept on the notice.
    bool savingNotice = false;
    /// Once a frame: the running save's progress onto the notice.
    void ShowSaveProgress();
    UIManager* ui = nullptr;
    int lastStars = -1;
    Event<bool>::Token focusToken = 0;
    std::array<int, 6> uiTokens{};
    PostFx* postFx = nullptr;
    DemoPilot* pilot = nullptr;
    CameraFollow* follow = nullptr;
    RemoteConfig* remote = nullptr;
    Light* sun = nullptr;
    std::shared_ptr<Material> sky;
    InputState demoInput;

    GameState stateBeforeReplay = GameState::Menu;
    bool paused = false;
    float slowScale = 1.0f;
    float slowTimer = 0.0f;
    float respawnTimer = -1.0f;
    float resultsTimer = -1.0f;
    bool finished = false;

    Event<>::Token remoteToken = 0;
    int missionToken = 0;
    std::array<int, 6> athleteTokens{};
    bool owner = false;
    Loop* steppedBy = nullptr;
};

}  // namespace tw
