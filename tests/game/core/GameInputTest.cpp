#include <SDL.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/platform/Input.h"
#include "game/core/GameInput.h"
#include "game/core/InputState.h"

namespace tw {
namespace {

constexpr int I(Ctl c) {
    return static_cast<int>(c);
}

// The player record lives for the process and its counters never reset, so every test
// measures presses against a copy taken at its start, as a real consumer does.
class GameInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Clear();
        Input::BeginFrame();
        GameInput::Reset();
        seen = GameInput::Player.Presses;
    }
    void TearDown() override {
        Input::Clear();
        Input::BeginFrame();
        GameInput::Reset();
    }
    int NewPresses(Ctl c) const { return GameInput::Player.Presses[I(c)] - seen[I(c)]; }
    bool Held(Ctl c) const { return GameInput::Player.Get(c); }
    // One frame: edges of the last frame forgotten, then the events, then the merge.
    template <class F>
    void Frame(F&& events) {
        Input::BeginFrame();
        events();
        GameInput::Tick();
    }
    void Frame() {
        Frame([] {});
    }

    std::array<int32_t, InputState::Count> seen{};
};

TEST_F(GameInputTest, ButtonPressedAndReleasedWithinOneFrameCountsOnce) {
    Frame([] {
        GameInput::UiPress(Ctl::Grab, true);
        GameInput::UiPress(Ctl::Grab, false);
    });
    EXPECT_EQ(NewPresses(Ctl::Grab), 1);
    EXPECT_FALSE(Held(Ctl::Grab));
}

TEST_F(GameInputTest, ButtonHeldIsFoldedInAtTickAndCountsOnlyItsRisingEdge) {
    GameInput::UiPress(Ctl::Tuck, true);
    EXPECT_EQ(NewPresses(Ctl::Tuck), 1);
    EXPECT_FALSE(Held(Ctl::Tuck)) << "Held changes only at the next Tick";
    Frame();
    EXPECT_TRUE(Held(Ctl::Tuck));
    // A second finger on the held button reports down again: no new press.
    GameInput::UiPress(Ctl::Tuck, true);
    Frame();
    EXPECT_EQ(NewPresses(Ctl::Tuck), 1);
    GameInput::UiPress(Ctl::Tuck, false);
    Frame();
    EXPECT_FALSE(Held(Ctl::Tuck));
    EXPECT_EQ(NewPresses(Ctl::Tuck), 1);
}

TEST_F(GameInputTest, KeyDownAndUpWithinOneFrameCountsOnce) {
    Frame([] {
        Input::KeyDown(Key::W);
        Input::KeyUp(Key::W);
    });
    EXPECT_EQ(NewPresses(Ctl::Twist), 1);
    EXPECT_FALSE(Held(Ctl::Twist));
}

TEST_F(GameInputTest, KeyHeldOverManyFramesCountsOnce) {
    Frame([] { Input::KeyDown(Key::S); });
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_TRUE(Held(Ctl::Straight));
    EXPECT_EQ(NewPresses(Ctl::Straight), 1);
    Frame([] { Input::KeyUp(Key::S); });
    EXPECT_FALSE(Held(Ctl::Straight));
}

TEST_F(GameInputTest, TwoKeysOfOneControlInOneFrameCountTwo) {
    Frame([] {
        Input::KeyDown(Key::D);
        Input::KeyDown(Key::Right);
    });
    EXPECT_EQ(NewPresses(Ctl::Tuck), 2);
    EXPECT_TRUE(Held(Ctl::Tuck));
    // Releasing one of them keeps the control held.
    Frame([] { Input::KeyUp(Key::D); });
    EXPECT_TRUE(Held(Ctl::Tuck));
}

TEST_F(GameInputTest, KeyAndButtonAreCountedIndependently) {
    Frame([] { Input::KeyDown(Key::Space); });
    Frame([] { GameInput::UiPress(Ctl::Grab, true); });
    EXPECT_EQ(NewPresses(Ctl::Grab), 2);
    // Letting go of the button while the key stays down keeps the control held.
    Frame([] { GameInput::UiPress(Ctl::Grab, false); });
    EXPECT_TRUE(Held(Ctl::Grab));
    Frame([] { Input::KeyUp(Key::Space); });
    EXPECT_FALSE(Held(Ctl::Grab));
    EXPECT_EQ(NewPresses(Ctl::Grab), 2);
}

TEST_F(GameInputTest, ResetDuringHoldReleasesUntilTheNextTickWithoutANewPress) {
    GameInput::UiPress(Ctl::Arch, true);
    Frame([] { Input::KeyDown(Key::A); });
    ASSERT_TRUE(Held(Ctl::Arch));
    ASSERT_EQ(NewPresses(Ctl::Arch), 2);

    GameInput::Reset();
    EXPECT_FALSE(Held(Ctl::Arch));
    EXPECT_FALSE(GameInput::ui[I(Ctl::Arch)]);

    Frame();  // the key is still down
    EXPECT_TRUE(Held(Ctl::Arch));
    EXPECT_EQ(NewPresses(Ctl::Arch), 2);
    // The button's stale hold is gone: releasing the key releases the control.
    Frame([] { Input::KeyUp(Key::A); });
    EXPECT_FALSE(Held(Ctl::Arch));
}

TEST_F(GameInputTest, EachKeyDrivesExactlyItsControl) {
    const std::vector<std::pair<Key, Ctl>> cases = {
        {Key::D, Ctl::Tuck},         {Key::Right, Ctl::Tuck}, {Key::A, Ctl::Arch},
        {Key::Left, Ctl::Arch},      {Key::S, Ctl::Straight}, {Key::Down, Ctl::Straight},
        {Key::W, Ctl::Twist},        {Key::Up, Ctl::Twist},   {Key::Space, Ctl::Grab},
        {Key::LeftShift, Ctl::Grab}, {Key::R, Ctl::Reset},
    };
    for (auto [key, ctl] : cases) {
        SCOPED_TRACE(static_cast<int>(key));
        auto before = GameInput::Player.Presses;
        Frame([k = key] { Input::KeyDown(k); });
        for (int c = 0; c < InputState::Count; ++c) {
            EXPECT_EQ(GameInput::Player.Presses[c] - before[c], c == I(ctl) ? 1 : 0) << c;
            EXPECT_EQ(GameInput::Player.Held[c], c == I(ctl)) << c;
        }
        Frame([k = key] { Input::KeyUp(k); });
    }
}

// The keys come from the window's events: on a Russian layout the D key sends the letter в,
// and it must still tuck (and likewise A, S, W and R).
TEST_F(GameInputTest, ControlsFollowKeyPositionsOnARussianLayout) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scan;
        Ctl ctl;
    };
    const std::vector<Case> cases = {
        {0x432, SDL_SCANCODE_D, Ctl::Tuck},     {0x444, SDL_SCANCODE_A, Ctl::Arch},
        {0x44B, SDL_SCANCODE_S, Ctl::Straight}, {0x446, SDL_SCANCODE_W, Ctl::Twist},
        {0x43A, SDL_SCANCODE_R, Ctl::Reset},    {SDLK_SPACE, SDL_SCANCODE_SPACE, Ctl::Grab},
    };
    auto key = [](Uint32 type, const Case& c) {
        SDL_Event e{};
        e.type = type;
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = c.sym;
        e.key.keysym.scancode = c.scan;
        Input::Handle(e, Vec2(800, 600));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(I(c.ctl));
        auto before = GameInput::Player.Presses;
        Frame([&] { key(SDL_KEYDOWN, c); });
        Frame();
        for (int i = 0; i < InputState::Count; ++i) {
            EXPECT_EQ(GameInput::Player.Presses[i] - before[i], i == I(c.ctl) ? 1 : 0) << i;
            EXPECT_EQ(GameInput::Player.Held[i], i == I(c.ctl)) << i;
        }
        Frame([&] { key(SDL_KEYUP, c); });
        EXPECT_FALSE(Held(c.ctl));
    }
}

TEST_F(GameInputTest, KeyTableListsKeysInOrder) {
    using V = std::vector<Key>;
    EXPECT_EQ(GameInput::keys[I(Ctl::Tuck)], (V{Key::D, Key::Right}));
    EXPECT_EQ(GameInput::keys[I(Ctl::Arch)], (V{Key::A, Key::Left}));
    EXPECT_EQ(GameInput::keys[I(Ctl::Straight)], (V{Key::S, Key::Down}));
    EXPECT_EQ(GameInput::keys[I(Ctl::Twist)], (V{Key::W, Key::Up}));
    EXPECT_EQ(GameInput::keys[I(Ctl::Grab)], (V{Key::Space, Key::LeftShift}));
    EXPECT_EQ(GameInput::keys[I(Ctl::Reset)], (V{Key::R}));
}

TEST_F(GameInputTest, EscapeAndOtherKeysAreNoControl) {
    Frame([] {
        Input::KeyDown(Key::Escape);
        Input::KeyDown(Key::RightShift);
        Input::KeyDown(Key::Return);
    });
    EXPECT_EQ(GameInput::Player.Presses, seen);
    EXPECT_EQ(GameInput::Player.Held, (std::array<bool, InputState::Count>{}));
}

TEST(InputStateTest, SetCountsRisingEdgesAndClearKeepsCounters) {
    InputState s;
    s.Set(Ctl::Twist, true);
    s.Set(Ctl::Twist, true);  // still held: no edge
    EXPECT_TRUE(s.Get(Ctl::Twist));
    EXPECT_EQ(s.Presses[I(Ctl::Twist)], 1);

    s.Set(Ctl::Twist, false);
    s.Set(Ctl::Grab, false);  // release without a hold: nothing
    EXPECT_FALSE(s.Get(Ctl::Twist));
    EXPECT_EQ(s.Presses[I(Ctl::Grab)], 0);

    s.Set(Ctl::Twist, true);
    s.Set(Ctl::Reset, true);
    s.Clear();
    EXPECT_EQ(s.Held, (std::array<bool, InputState::Count>{}));
    EXPECT_EQ(s.Presses[I(Ctl::Twist)], 2);
    EXPECT_EQ(s.Presses[I(Ctl::Reset)], 1);
    // Cleared while held: holding again is a new edge.
    s.Set(Ctl::Reset, true);
    EXPECT_EQ(s.Presses[I(Ctl::Reset)], 2);
}

}  // namespace
}  // namespace tw
