/*
 * Leads the player through the lessons, one goal at a time. Init subscribes to bounces and tricks;
 * a result that meets the current goal runs Complete, which shows praise and sets advanceAt, and
 * Update calls Next once that time is reached. A negative advanceAt means the step still waits for
 * the player. Update has to be called regularly, or a completed step never moves on.
 */
#include "game/progress/Tutorial.h"

#include "engine/platform/Time.h"
#include "game/core/MapInfo.h"
#include "game/core/Texts.h"
#include "game/progress/ScoreSystem.h"

namespace tw {

const std::vector<Tutorial::Step>& Tutorial::Steps() {
    // One table per language, each made on first use: a step's text is the language shown.
    static std::vector<Step> steps[LangCount];
    std::vector<Step>& shown = steps[static_cast<int>(Texts::Current())];
    if (shown.empty()) {
        const Step lessons[StepCount] = {
            {Texts::Get(Tx::Lesson1), Ctl::Tuck, Goal::Bounce},
            {Texts::Get(Tx::Lesson2), Ctl::Straight, Goal::BoostBounce},
            {Texts::Get(Tx::Lesson3), Ctl::Tuck, Goal::FlipForward},
            {Texts::Get(Tx::Lesson4), Ctl::Arch, Goal::FlipBack},
            {Texts::Get(Tx::Lesson5), Ctl::Twist, Goal::Twist},
            {Texts::Get(Tx::Lesson6), Ctl::Grab, Goal::Star},
            {Texts::Get(Tx::Lesson7), Ctl::Straight, Goal::Finish},
        };
        shown.assign(std::begin(lessons), std::end(lessons));
    }
    return shown;
}

void Tutorial::Init(ScoreSystem* s, Event<bool>& bounced, Event<const TrickResult&>& trickDone) {
    // Drops earlier subscriptions first, so a repeated Init does not handle each event twice.
    OnDestroy();
    score = s;
    bouncedEvent = &bounced;
    trickEvent = &trickDone;
    // The handlers capture this, and the events are kept as raw pointers: OnDestroy must run while
    // both this object and the events still exist.
    bouncedToken = bounced.Add([this](bool boosted) { OnBounced(boosted); });
    trickToken = trickDone.Add([this](const TrickResult& t) { OnTrick(t); });
}

void Tutorial::OnDestroy() {
    if (bouncedEvent) bouncedEvent->Remove(bouncedToken);
    if (trickEvent) trickEvent->Remove(trickToken);
    bouncedEvent = nullptr;
    trickEvent = nullptr;
}

void Tutorial::Begin() {
    active = true;
    // Next increments first, so -1 makes it show step 0.
    step = -1;
    advanceAt = -1.0;
    Next();
}

void Tutorial::Stop() {
    active = false;
    advanceAt = -1.0;
    Hidden.Invoke();
}

void Tutorial::Next() {
    ++step;
    if (step >= StepCount) {
        Stop();
        return;
    }
    const Step& s = Steps()[step];
    StepShown.Invoke(step, StepCount, s.Text, s.Highlight);
    if (s.Goal == Goal::Finish && AimAtFinish) AimAtFinish();
}

void Tutorial::Complete() {
    if (advanceAt > 0) return;
    if (score) score->Popup.Invoke(Texts::Get(Tx::Praise), ScoreSystem::Green);
    StepDone.Invoke(step);
    advanceAt = Time::RealTime + AdvanceDelay;
}

bool Tutorial::Current(Goal g) const {
    // False during the praise delay, so a second matching trick cannot complete the step again.
    return active && step >= 0 && step < StepCount && Steps()[step].Goal == g && advanceAt < 0;
}

void Tutorial::OnBounced(bool boosted) {
    if (Current(Goal::Bounce) || (Current(Goal::BoostBounce) && boosted)) Complete();
}

void Tutorial::OnTrick(const TrickResult& t) {
    if ((Current(Goal::FlipForward) && t.Flips > 0 && !t.Back) ||
        (Current(Goal::FlipBack) && t.Flips > 0 && t.Back) ||
        (Current(Goal::Twist) && t.HalfTwists > 1) || (Current(Goal::Star) && t.Star))
        Complete();
}

std::string Tutorial::CurrentText() const {
    if (!active || step < 0 || step >= StepCount) return {};
    if (advanceAt >= 0) return "<color=#B0FC0D>" + Texts::Get(Tx::Praise) + "</color>";
    return Steps()[step].Text;
}

std::optional<Ctl> Tutorial::CurrentHighlight() const {
    if (!active || step < 0 || step >= StepCount || advanceAt >= 0) return std::nullopt;
    return Steps()[step].Highlight;
}

void Tutorial::Update() {
    if (!active) return;
    // An unset callback counts as having left the track and ends the tutorial.
    if (!OnTutorialTrack || !OnTutorialTrack()) {
        Stop();
        return;
    }
    if (advanceAt > 0 && Time::RealTime >= advanceAt) {
        // Cleared before Next; otherwise Current would stay false for the new step and the next
        // Update would skip it.
        advanceAt = -1.0;
        Next();
    }
}

}  // namespace tw
