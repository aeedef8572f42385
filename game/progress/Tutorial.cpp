#include "game/progress/Tutorial.h"

#include "engine/platform/Time.h"
#include "game/core/MapInfo.h"
#include "game/progress/ScoreSystem.h"

namespace tw {

const std::vector<Tutorial::Step>& Tutorial::Steps() {
    static const std::vector<Step> steps{
        {"Нажми <color=#B0FC0D>ГРУППИРОВКУ ►</color> — прыжок вперёд на батут", Ctl::Tuck,
         Goal::Bounce},
        {"Батут подбрасывает сам. Перед касанием нажми и\n<color=#B0FC0D>ДЕРЖИ ПРЯМОЕ "
         "ТЕЛО</color> — взлетишь выше!",
         Ctl::Straight, Goal::BoostBounce},
        {"В полёте <color=#B0FC0D>ДЕРЖИ ГРУППИРОВКУ</color> — закрутишь сальто "
         "вперёд.\n<color=#B0FC0D>ОТПУСТИ</color>, когда снова будешь головой вверх",
         Ctl::Tuck, Goal::FlipForward},
        {"Теперь <color=#B0FC0D>ДЕРЖИ ◄ ПРОГИБ</color> — сальто назад.\nОтпусти вовремя и "
         "приземлись на ноги",
         Ctl::Arch, Goal::FlipBack},
        {"В полёте <color=#B0FC0D>ДЕРЖИ ВИНТ</color> — повернёшься вокруг себя.\nМожно "
         "вместе с сальто!",
         Ctl::Twist, Goal::Twist},
        {"<color=#B0FC0D>ДЕРЖИ ХВАТ</color> в воздухе — «звёздочка».\nУ турника этой же "
         "кнопкой хватаются",
         Ctl::Grab, Goal::Star},
        {"Последнее! Батут сам забросит тебя на платформу с флагом.\nПеред приземлением жми "
         "<color=#B0FC0D>ПРЯМОЕ ТЕЛО</color> и встань на ноги",
         Ctl::Straight, Goal::Finish},
    };
    return steps;
}

void Tutorial::Init(ScoreSystem* s, Event<bool>& bounced, Event<const TrickResult&>& trickDone) {
    OnDestroy();
    score = s;
    bouncedEvent = &bounced;
    trickEvent = &trickDone;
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
    if (score) score->Popup.Invoke(Praise, ScoreSystem::Green);
    StepDone.Invoke(step);
    advanceAt = Time::RealTime + AdvanceDelay;
}

bool Tutorial::Current(Goal g) const {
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
    if (advanceAt >= 0) return std::string("<color=#B0FC0D>") + Praise + "</color>";
    return Steps()[step].Text;
}

std::optional<Ctl> Tutorial::CurrentHighlight() const {
    if (!active || step < 0 || step >= StepCount || advanceAt >= 0) return std::nullopt;
    return Steps()[step].Highlight;
}

void Tutorial::Update() {
    if (!active) return;
    if (!OnTutorialTrack || !OnTutorialTrack()) {
        Stop();
        return;
    }
    if (advanceAt > 0 && Time::RealTime >= advanceAt) {
        advanceAt = -1.0;
        Next();
    }
}

}  // namespace tw
