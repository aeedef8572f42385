#pragma once
// Flight control shared by the athlete's scenario tests: hold a shape for part of a flight the
// way a player does, and wait for the flight's end.
#include "engine/physics/RigidBody.h"
#include "game/progress/ScoreSystem.h"
#include "game/run/GameManager.h"
#include "game/world/Level.h"
#include "game/world/Surface.h"
#include "game/world/Trampoline.h"
#include "tests/support/ScenarioFixture.h"

namespace tw {

class AthleteScenario : public ScenarioFixture {
protected:
    /// Holds c until the somersault angle of this flight reaches deg (signed: negative
    /// forward) or the flight ends, then lets go. True when the angle was reached.
    bool HoldUntilFlip(Ctl c, float deg, float maxSeconds = 2.0f) {
        Hold(c);
        PlayerController* p = Player();
        const Life life = CurrentLife();
        bool reached = RunUntil(
            [&] {
                return Respawned(life) || p->State() != PlayerState::Airborne ||
                       (deg < 0 ? p->FlipProgress() <= deg : p->FlipProgress() >= deg);
            },
            maxSeconds);
        bool ok = reached && !Respawned(life) && p->State() == PlayerState::Airborne;
        Release(c);
        return ok;
    }

    /// Runs until the next trampoline bounce; true when one came within maxSeconds.
    bool UntilBounce(float maxSeconds = 3.0f) {
        size_t n = Bounces.size();
        return RunUntil([&] { return Bounces.size() > n; }, maxSeconds);
    }

    /// Runs until the athlete is no longer in the air (landed, crashed, caught a bar or was
    /// replaced), or until a bounce when bounceEnds.
    bool UntilFlightEnds(float maxSeconds = 4.0f, bool bounceEnds = true) {
        size_t n = Bounces.size();
        PlayerController* p = Player();
        const Life life = CurrentLife();
        return RunUntil(
            [&] {
                return Respawned(life) || p->State() != PlayerState::Airborne ||
                       (bounceEnds && Bounces.size() > n);
            },
            maxSeconds);
    }

    /// Waits for the standing athlete to settle after its spawn crouch.
    void Settle() { Run(1.0f); }
};

}  // namespace tw
