#pragma once
// The tutorial track's seven lessons: each shows a text with one control highlighted and
// waits for its goal (a bounce, a boosted bounce, a forward and a backward somersault, a
// twist, the star, the finish). A goal met is praised, and 1.1 s of real time later the next
// lesson appears. The last lesson turns the centring trampoline into one that throws the
// athlete onto the finish platform, so the track can be finished at all.
//
// The box on the screen follows the events below (or polls CurrentText/CurrentHighlight).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "game/core/Ctl.h"
#include "game/core/TrickResult.h"

namespace tw {

class ScoreSystem;

class Tutorial : public Component {
public:
    enum class Goal : int {
        Bounce = 0,
        BoostBounce = 1,
        FlipForward = 2,
        FlipBack = 3,
        Twist = 4,
        Star = 5,
        Finish = 6,
    };

    struct Step {
        /// Shown in the box; colour markup and line breaks included.
        std::string Text;
        /// The control whose button pulses, if any.
        std::optional<Ctl> Highlight;
        Tutorial::Goal Goal = Tutorial::Goal::Bounce;
    };

    /// The lessons, their texts in the language shown.
    static const std::vector<Step>& Steps();
    static constexpr int StepCount = 7;
    /// Real time between a goal met and the next lesson.
    static constexpr float AdvanceDelay = 1.1f;
    /// Height of the finish platform's top above the trampoline's take-off, for the throw.
    static constexpr float FinishRise = 0.6f;
    /// Pitch of the ding for lesson `index`.
    static float DingPitch(int index) { return 1.1f + 0.06f * static_cast<float>(index); }

    /// A lesson appears: index, total, text, the control to highlight.
    Event<int, int, const std::string&, std::optional<Ctl>> StepShown;
    /// The lesson's goal was met: index. The box shows the praise until the next lesson; the
    /// run flow rings the ding, a little higher with each lesson (DingPitch).
    Event<int> StepDone;
    /// The box goes away.
    Event<> Hidden;

    /// The track is the tutorial's (checked every frame; unset or false ends the lessons).
    /// The run flow fills it: the lessons know nothing of tracks.
    std::function<bool()> OnTutorialTrack;
    /// The last lesson begins: the track's centring trampoline is to throw the athlete onto
    /// the finish, FinishRise above its take-off. The run flow fills it.
    std::function<void()> AimAtFinish;

    /// The score whose popup carries the praise, and the athlete's bounce and trick reports.
    /// Both subscriptions are dropped when the tutorial is destroyed.
    void Init(ScoreSystem* score, Event<bool>& bounced, Event<const TrickResult&>& trickDone);

    /// Starts over from the first lesson.
    void Begin();
    /// Ends the lessons and hides the box.
    void Stop();
    /// The next lesson, or the end after the last.
    void Next();
    /// Praises the current lesson and schedules the next one (once).
    void Complete();

    void OnBounced(bool boosted);
    void OnTrick(const TrickResult& t);

    bool Active() const { return active; }
    /// -1 before the first lesson.
    int CurrentStep() const { return step; }
    /// A goal was met and the next lesson is due.
    bool AdvancePending() const { return advanceAt >= 0; }
    /// The box's text now: the lesson, or the praise while the next one is due; empty when
    /// inactive.
    std::string CurrentText() const;
    /// The control the box points at now; none while praising or inactive.
    std::optional<Ctl> CurrentHighlight() const;

    void Update() override;
    void OnDestroy() override;

private:
    /// The current lesson's goal is g and no advance is pending.
    bool Current(Goal g) const;
    ScoreSystem* score = nullptr;
    Event<bool>* bouncedEvent = nullptr;
    Event<const TrickResult&>* trickEvent = nullptr;
    int bouncedToken = 0, trickToken = 0;
    int step = -1;
    double advanceAt = -1.0;
    bool active = false;
};

}  // namespace tw
