/*
 * Drives the athlete through a small level, a raised block over long ground with two trampolines,
 * and prints its motion step by step to the console. It runs 90 steps untouched, presses Tuck,
 * then runs up to 150 more and lists the popups. It asserts nothing, so the output is there to be
 * read.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "engine/physics/RigidBody.h"
#include "engine/platform/Time.h"
#include "game/core/GameManager.h"
#include "game/progress/ScoreSystem.h"
#include "game/world/Level.h"
#include "tests/support/ScenarioFixture.h"

namespace tw {
class Explore : public ScenarioFixture {};

TEST_F(Explore, Stand) {
    NewLevel();
    Block(-2.5f, 1.5f, 1);
    Block(-50, 70, 0, SurfaceKind::Ground, -1);
    Tramp(4.8f, 0.6f);
    Tramp(10.4f, 0.6f);
    PlayerController* p = Start();
    for (int i = 0; i < 90; ++i) {
        Step(1);
        Vec3 c = p->Com();
        if (i < 80) std::printf("t=%.3f state=%s com=(%.3f,%.3f) v=(%.2f,%.2f) up=%.3f feet=%d\n", Time::FixedTime, PlayerStateName(p->State()), c.x, c.y, p->ComVelocity().x, p->ComVelocity().y, p->Upright(), p->FeetTouching());
    }
    Press(Ctl::Tuck);
    for (int i = 0; i < 150; ++i) {
        Step(1);
        PlayerController* q = Player();
        // Asked for afresh at each step, because it can be null; the loop then ends early and the
        // popups are still printed.
        if (!q) break;
        Vec3 c = q->Com();
        if (i > 80 && i < 110) std::printf("t=%.3f state=%s com=(%.2f,%.2f) v=(%.2f,%.2f) up=%.3f flip=%.0f\n", Time::FixedTime, PlayerStateName(q->State()), c.x, c.y, q->ComVelocity().x, q->ComVelocity().y, q->Upright(), q->FlipProgress());
    }
    for (auto& s : Popups) std::printf("popup: %s\n", s.c_str());
}
}
