// Playing a track with a game controller alone: SDL's virtual pad sends real controller events,
// the game's loop path hands them to Input, and the athlete answers as to the keyboard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Gamepad.h"
#include "game/core/GameInput.h"
#include "game/run/GameManager.h"
#include "tests/game/athlete/AthleteScenario.h"
#include "tests/support/VirtualPad.h"

namespace tw {
namespace {

class AthleteGamepadTest : public AthleteScenario {
protected:
    void SetUp() override {
        pad = std::make_unique<VirtualPad>();
        ASSERT_TRUE(pad->Ok()) << SDL_GetError();
        EachFrame = [] { VirtualPad::Frame(); };
        Track(0);
        Start();
        Settle();
    }
    void TearDown() override {
        pad.reset();
        VirtualPad::Frame();
        Gamepad::Shutdown();
    }

    /// Down for one frame, as a quick tap.
    void Tap(SDL_GameControllerButton b) {
        pad->Button(b, true);
        Step();
        pad->Button(b, false);
        Step();
    }
    /// Holds b until this flight's somersault reaches deg (negative forward), then lets go.
    bool HoldPadUntilFlip(SDL_GameControllerButton b, float deg) {
        pad->Button(b, true);
        PlayerController* p = Player();
        bool ok = RunUntil(
            [&] {
                return p->State() != PlayerState::Airborne ||
                       (deg < 0 ? p->FlipProgress() <= deg : p->FlipProgress() >= deg);
            },
            2);
        pad->Button(b, false);
        return ok && p->State() == PlayerState::Airborne;
    }

    std::unique_ptr<VirtualPad> pad;
};

TEST_F(AthleteGamepadTest, JumpAndSomersaultWithThePadAlone) {
    ASSERT_EQ(Player()->State(), PlayerState::Standing);
    Tap(SDL_CONTROLLER_BUTTON_X);  // tuck: the forward jump onto the first trampoline
    EXPECT_EQ(Player()->State(), PlayerState::Airborne);
    ASSERT_TRUE(UntilBounce());
    ASSERT_TRUE(HoldPadUntilFlip(SDL_CONTROLLER_BUTTON_X, -290));
    // Coming down upright, a straight body for the contact: the boosted bounce.
    ASSERT_TRUE(RunUntil([&] { return Player()->ComVelocity().y < -7; }, 2));
    pad->Button(SDL_CONTROLLER_BUTTON_A, true);
    ASSERT_TRUE(UntilFlightEnds());
    pad->Button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(Tricks, std::vector<std::string>{"Сальто вперёд"});
    EXPECT_EQ(Score().Pending(), 100);
    ASSERT_EQ(Bounces.size(), 2u);
    EXPECT_TRUE(Bounces.back()) << "boosted";
    EXPECT_FALSE(SawPopup("КРИВО!"));
}

TEST_F(AthleteGamepadTest, TheStickAndDpadSteerAsTheArrowsAndStartPauses) {
    // Stick pushed up: twist, the nearly vertical jump.
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, -1);
    Step();
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    Step();
    EXPECT_EQ(Player()->State(), PlayerState::Airborne);
    // Start pauses and resumes the run; the game's controls ignore it.
    Tap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(Manager().State, GameState::Paused);
    Tap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(Manager().State, GameState::Playing);
    // D-pad right held in the air is the tucked shape.
    pad->Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Step(2);
    EXPECT_TRUE(GameInput::Player.Get(Ctl::Tuck));
    pad->Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    Step();
    EXPECT_FALSE(GameInput::Player.Get(Ctl::Tuck));
    // Back: to the start of the track.
    const Life before = CurrentLife();
    Tap(SDL_CONTROLLER_BUTTON_BACK);
    Step();
    EXPECT_TRUE(Respawned(before)) << "respawned by the reset";
}

TEST_F(AthleteGamepadTest, APadPulledOutMidRunLetsGoAndANewOneTakesOver) {
    Tap(SDL_CONTROLLER_BUTTON_X);
    ASSERT_TRUE(UntilBounce());
    pad->Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);  // the star, held...
    Step(3);
    ASSERT_TRUE(GameInput::Player.Get(Ctl::Grab));
    pad->Unplug();  // ...as the cable comes out
    Step();
    EXPECT_FALSE(GameInput::Player.Get(Ctl::Grab)) << "nothing stays held";
    EXPECT_EQ(Manager().State, GameState::Playing);

    pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->Ok());
    Step();
    EXPECT_EQ(Gamepad::Connected(), 1);
    ASSERT_TRUE(HoldPadUntilFlip(SDL_CONTROLLER_BUTTON_B, 290)) << "the new pad arches";
    ASSERT_TRUE(UntilFlightEnds());
    ASSERT_FALSE(Tricks.empty());
    EXPECT_EQ(Tricks.back().rfind("Сальто назад", 0), 0u) << Tricks.back();
}

}  // namespace
}  // namespace tw
