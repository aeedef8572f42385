// The seven interface behaviours on real elements, driven by real pointer input and the
// unscaled clock (the game is paused throughout: time scale 0).
#include <gtest/gtest.h>

#include "engine/ui/CanvasGroup.h"
#include "game/core/GameInput.h"
#include "game/fx/Sfx.h"
#include "game/ui/ButtonFx.h"
#include "game/ui/HoldButton.h"
#include "game/ui/PanelIn.h"
#include "game/ui/PopupFx.h"
#include "game/ui/Pulse.h"
#include "game/ui/SafeArea.h"
#include "game/ui/StarPop.h"
#include "game/ui/UIFactory.h"
#include "tests/engine/ui/UIFixture.h"
#include "tests/support/TempDataDir.h"

namespace tw::test {

namespace {

// GameInput and Time are global, so both ends of a test reset them and nothing held leaks into the
// next one. With the time scale at 0, a behaviour that ran on scaled time would stand still and
// fail here.
struct Behaviours : ::testing::Test {
    UIScene ui;
    void SetUp() override {
        GameInput::Reset();
        GameInput::Player = InputState();
        Time::TimeScale = 0;
    }
    void TearDown() override {
        Time::TimeScale = 1;
        GameInput::Reset();
        GameInput::Player = InputState();
    }
    HoldButton* Hold(Ctl c, Vec2 anchor, Vec2 pos, Vec2 size) {
        Image* img = UIFactory::Img("Hold", ui.root, {0.05f, 0.06f, 0.08f, 0.35f},
                                    UIFactory::Rounded(), true);
        auto* h = img->GetObject()->Add<HoldButton>();
        h->Control = c;
        h->Bg = img;
        UIFactory::Place(img->Rect(), anchor, pos, size);
        return h;
    }
    // Tick comes before the elements update, so what an element does to a control in ui.Frame can
    // meet the next Tick only on the following Frame. That is why the tests run two frames after a
    // touch before they read the control.
    void Frame(float dt = 1.0f / 60) {
        GameInput::Tick();
        ui.Frame(dt);
    }
    // Counts from the fresh InputState that SetUp put in, so a control held over many frames still
    // reads 1.
    int Presses(Ctl c) { return GameInput::Player.Presses[static_cast<int>(c)]; }
};

}  // namespace

TEST_F(Behaviours, TwoFingersOnOneHoldButtonPressOnceAndReleaseWithTheLast) {
    HoldButton* tuck = Hold(Ctl::Tuck, {1, 0}, {-24, 268}, {340, 300});
    // The button hangs by its own bottom right corner: its right edge is at 1920 - 24 = 1896, and
    // half its width of 340 further left gives x = 1726. Half its height above 268 gives y = 418.
    Vec2 centre = ui.Px({1920 - 24 - 170, 268 + 150});
    Input::PointerDown(1, centre);
    Frame();
    Input::PointerDown(2, centre + Vec2(40, 40));
    Frame();
    Frame();
    EXPECT_EQ(tuck->Pointers(), 2);
    EXPECT_TRUE(GameInput::Player.Get(Ctl::Tuck));
    EXPECT_EQ(Presses(Ctl::Tuck), 1);
    // The button's left edge is at 1920 - 24 - 340 = 1556, so x = 100 is far outside it. The
    // finger belongs to the button it went down on, and its lift out here must still bring the
    // count from 2 to 1.
    Input::PointerMove(1, ui.Px({100, 100}));  // slides off, still counts
    Input::PointerUp(1, ui.Px({100, 100}));
    Frame();
    Frame();
    EXPECT_EQ(tuck->Pointers(), 1);
    EXPECT_TRUE(GameInput::Player.Get(Ctl::Tuck)) << "one finger lifted: still held";
    EXPECT_EQ(tuck->Bg->GetColor(), tuck->Active);
    EXPECT_NEAR(tuck->GetObject()->LocalScale().x, 0.96f, 1e-6f);
    Input::PointerUp(2, centre);
    Frame();
    Frame();
    EXPECT_FALSE(GameInput::Player.Get(Ctl::Tuck));
    EXPECT_EQ(Presses(Ctl::Tuck), 1) << "pressed once in all";
    EXPECT_EQ(tuck->Bg->GetColor(), tuck->Idle);
}

TEST_F(Behaviours, HidingAHeldControlReleasesItAndItComesBackIdle) {
    HoldButton* grab = Hold(Ctl::Grab, {0, 0}, {24, 164}, {340, 304});
    Vec2 centre = ui.Px({24 + 170, 164 + 152});
    Input::PointerDown(5, centre);
    Frame();
    Frame();
    EXPECT_TRUE(GameInput::Player.Get(Ctl::Grab));
    // Finger 5 is still down and sends no lift at this point, so the button has to drop its count
    // and the control by itself. Otherwise the grab would stay held for as long as the button is
    // hidden.
    grab->GetObject()->SetActive(false);  // pause hides the HUD
    Frame();
    EXPECT_FALSE(GameInput::Player.Get(Ctl::Grab));
    EXPECT_EQ(grab->Pointers(), 0);
    grab->GetObject()->SetActive(true);
    Frame();
    EXPECT_EQ(grab->Bg->GetColor(), grab->Idle) << "idle until touched again";
    // If this lift took the count from 0 to -1, the next touch would bring it back to 0 and the
    // control would not read as held.
    Input::PointerUp(5, centre);  // the old finger lifts later: nothing goes negative
    Frame();
    EXPECT_EQ(grab->Pointers(), 0);
    EXPECT_FALSE(GameInput::Player.Get(Ctl::Grab));
}

TEST_F(Behaviours, AHighlightPulsesUnlessTheControlIsHeldByFingerOrKey) {
    HoldButton* grab = Hold(Ctl::Grab, {0, 0}, {24, 164}, {340, 304});
    HoldButton* tuck = Hold(Ctl::Tuck, {1, 0}, {-24, 268}, {340, 300});
    grab->Highlight = true;
    tuck->Highlight = true;
    Input::KeyDown(Key::D);  // the tuck key
    // Both start outside the possible range, so the first frame replaces them. 70 frames are about
    // 1.17 s, a little over one full pulse, so the smallest and the largest scale are both met.
    float lo = 10, hi = 0;
    for (int i = 0; i < 70; ++i) {
        Frame();
        float s = grab->GetObject()->LocalScale().x;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    EXPECT_NEAR(lo, 1.0f, 0.01f);
    EXPECT_NEAR(hi, 1.05f, 0.01f) << "pulses between 1.00 and 1.05 about once a second";
    EXPECT_EQ(tuck->Bg->GetColor(), tuck->Active) << "held by its key: the held look";
    EXPECT_NEAR(tuck->GetObject()->LocalScale().x, 0.96f, 1e-6f);
    Input::KeyUp(Key::D);
}

TEST_F(Behaviours, PopupRisesFadesAndRemovesItselfBumpsAddUp) {
    Text* t = UIFactory::Label(ui.root, "Двойное сальто", 52, {1, 0.8f, 0.15f, 1});
    UIFactory::Place(t->Rect(), {0.5f, 0.6f}, {0, 0}, {1100, 160});
    Outline* o = UIFactory::AddOutline(t, {0, 0, 0, 0.65f}, 3);
    auto* fx = t->GetObject()->Add<PopupFx>();
    fx->Begin();
    // The reference turns empty when the popup destroys its object. After that t, o and fx point
    // at nothing and must not be used.
    Ref<Object> alive = t->GetObject();
    // Two bumps lift the popup by 120 each, and the 240 adds to the rise of 80 over its life
    // instead of replacing it.
    fx->Bump(120);
    fx->Bump(120);
    for (int i = 0; i < 9; ++i) Frame();  // 0.15 s: the overshoot
    EXPECT_NEAR(t->GetObject()->LocalScale().x, 1.15f, 0.01f);
    for (int i = 0; i < 54; ++i) Frame();  // 1.05 s: fading starts
    EXPECT_NEAR(t->GetColor().a, 1.0f, 0.02f);
    EXPECT_NEAR(t->GetObject()->LocalScale().x, 1.0f, 1e-5f);
    // 9 + 54 + 18 = 81 frames, or 1.35 s. The fade runs from 1.05 s to 1.5 s, so 0.15 / 0.45 = 1/3
    // of the alpha is left. The rise has done 0.9 of its 80, which puts y at 240 + 72 = 312. The
    // outline keeps its own 0.65 and is multiplied by the text's alpha.
    for (int i = 0; i < 18; ++i) Frame();  // 1.35 s: two thirds out
    EXPECT_NEAR(t->GetColor().a, 1.0f / 3, 0.02f);
    EXPECT_NEAR(o->EffectColor().a, 0.65f * t->GetColor().a, 1e-4f);
    EXPECT_NEAR(t->Rect()->AnchoredPosition.y, 240 + 80 * 1.35f / 1.5f, 0.5f);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FALSE(alive) << "gone at 1.5 s, 240 + 80 above where it began";
}

TEST_F(Behaviours, StarPopDingsAfterItsDelayAndSettlesAtFullSize) {
    Image* star = UIFactory::Img("Star", ui.root, {1, 0.8f, 0.15f, 1}, UIFactory::Star());
    auto* pop = star->GetObject()->Add<StarPop>();
    pop->Play(0.25f, 2);
    // The scale is 0 as soon as Play returns, before any frame, so the star cannot flash at full
    // size during its delay.
    EXPECT_EQ(star->GetObject()->LocalScale().x, 0);
    int dingFrame = -1;
    float peak = 0;
    for (int i = 0; i < 70; ++i) {
        Frame(0.01f);
        // Keeps the first frame that reports the ding, counted from 1: 25 steps of 0.01 s make the
        // delay of 0.25 s.
        if (pop->Dinged() && dingFrame < 0) dingFrame = i + 1;
        peak = std::max(peak, star->GetObject()->LocalScale().x);
    }
    EXPECT_EQ(dingFrame, 25) << "invisible for 0.25 s, then the ding";
    EXPECT_NEAR(peak, 1.3f, 0.02f);
    EXPECT_FALSE(pop->Playing());
    EXPECT_EQ(star->GetObject()->LocalScale().x, 1);
    // Play puts the star back to 0 for half a second; Show must cut that wait short without a
    // frame in between.
    pop->Play(0.5f, 0);
    pop->Show();
    EXPECT_EQ(star->GetObject()->LocalScale().x, 1) << "shown at once";
}

TEST_F(Behaviours, PanelFadesInOnEveryShowAndButtonFxEasesBack) {
    Image* panel =
        UIFactory::Img("Panel", ui.root, {0.07f, 0.07f, 0.08f, 0.94f}, UIFactory::Rounded(), true);
    auto* in = panel->GetObject()->Add<PanelIn>();
    auto* group = panel->GetObject()->Get<CanvasGroup>();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->Alpha, 0);
    // Progress gains 0.6 in 0.1 s and is eased as 1 - (1 - t)², here 0.84, so the scale is 0.94 +
    // 0.06 * 0.84 = 0.9904. The second frame would reach 1.2 and is held at 1.
    Frame(0.1f);  // t = 0.6
    EXPECT_NEAR(group->Alpha, 1 - 0.4f * 0.4f, 1e-5f);
    EXPECT_NEAR(panel->GetObject()->LocalScale().x, 0.94f + 0.06f * 0.84f, 1e-5f);
    Frame(0.1f);
    EXPECT_EQ(in->Progress(), 1);
    EXPECT_EQ(group->Alpha, 1);
    panel->GetObject()->SetActive(false);
    panel->GetObject()->SetActive(true);
    EXPECT_EQ(group->Alpha, 0) << "restarts on every show";
    // Showing the panel again must reuse its group; a second one on the same object would pile up
    // with every show.
    EXPECT_EQ(panel->GetObject()->GetAll<CanvasGroup>().size(), 1u);

    Button* b = UIFactory::MakeButton(ui.root, "ОК", {1, 1, 1, 1}, {0, 0, 0, 1}, 40);
    UIFactory::Place(b->TargetGraphic()->Rect(), {0, 0}, {0, 0}, {200, 100});
    Vec2 at = ui.Px({100, 50});
    Input::PointerDown(1, at);
    // Half a second is more than twelve time constants of 0.04 s, so the press has settled at 0.94
    // within the tolerance.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_NEAR(b->GetObject()->LocalScale().x, 0.94f, 1e-3f);
    Input::PointerUp(1, at);
    // An exponential step leaves 0.06 / e, about 0.022, of the press and gives 0.978. A linear
    // step of dt / 0.04 would already be at 1.
    Frame(0.04f);  // one time constant
    EXPECT_NEAR(b->GetObject()->LocalScale().x, 1 - 0.06f * std::exp(-1.0f), 1e-3f);
    Input::PointerDown(1, at);
    Frame();
    // No frame runs between hiding the button and the check, so the scale has to be restored by
    // the disabling itself.
    b->GetObject()->SetActive(false);
    EXPECT_EQ(b->GetObject()->LocalScale().x, 1) << "disabled: back to 1 at once";
}

TEST_F(Behaviours, PulsesOfEqualSpeedSwingInPhase) {
    Image* a = UIFactory::Img("A", ui.root, Color::White());
    Image* b = UIFactory::Img("B", ui.root, Color::White());
    a->GetObject()->Add<Pulse>()->Amount = 0.12f;
    Frame(0.3f);
    // The second pulse starts 0.3 s after the first. They agree because the swing is computed from
    // the shared real time, not from a timer that starts with the component.
    b->GetObject()->Add<Pulse>()->Amount = 0.12f;
    for (int i = 0; i < 10; ++i) {
        Frame(0.05f);
        EXPECT_NEAR(a->GetObject()->LocalScale().x, b->GetObject()->LocalScale().x, 1e-6f);
        EXPECT_NEAR(a->GetObject()->LocalScale().x,
                    1 + 0.12f * static_cast<float>(std::sin(2.2 * Time::RealTime)), 1e-5f);
    }
}

// A pulse and a press on one element multiply, whichever of the two was added first; letting
// go leaves the swing alone, and disabling the element drops the press at once.
TEST_F(Behaviours, PressAndPulseCombineWhateverTheirOrder) {
    for (bool pulseFirst : {false, true}) {
        SCOPED_TRACE(pulseFirst ? "pulse added first" : "press added first");
        Image* img = UIFactory::Img("Breathing", ui.root, Color::White(), {}, true);
        UIFactory::Place(img->Rect(), {0, 0}, {0, 0}, {200, 100});
        Pulse* pulse = nullptr;
        if (pulseFirst) pulse = img->GetObject()->Add<Pulse>();
        img->GetObject()->Add<ButtonFx>();
        if (!pulseFirst) pulse = img->GetObject()->Add<Pulse>();
        pulse->Amount = 0.1f;
        Object* o = img->GetObject();
        const Vec2 at = ui.Px({100, 50});
        Input::PointerDown(1, at);
        for (int i = 0; i < 30; ++i) Frame();
        // The scale must be the product of both effects. If each simply wrote its own value, the
        // later writer would win and one factor would be lost, depending on the order of adding.
        EXPECT_NEAR(o->LocalScale().x, 0.94f * pulse->Swing().x, 1e-4f);
        EXPECT_NEAR(o->LocalScale().y, 0.94f * pulse->Swing().y, 1e-4f);
        Input::PointerUp(1, at);
        for (int i = 0; i < 30; ++i) Frame();
        EXPECT_NEAR(o->LocalScale().x, pulse->Swing().x, 1e-4f);
        Input::PointerDown(1, at);
        for (int i = 0; i < 30; ++i) Frame();
        // Just the press component is switched off, so the pulse goes on. Easing out would still
        // leave about 0.04 of the press after one frame, far beyond the tolerance of the check
        // below.
        o->Get<ButtonFx>()->SetEnabled(false);
        Frame();
        EXPECT_NEAR(o->LocalScale().x, pulse->Swing().x, 1e-5f) << "disabled: the press is gone";
        Input::PointerUp(1, at);
        Frame();
        // The next round puts its element in the same place, so this one must be gone before the
        // pointer goes down there again.
        ui.scene.DestroyImmediate(o);
    }
}

TEST_F(Behaviours, SafeAreaFollowsTheDeviceWithinAFrame) {
    RectTransform* safe = UIFactory::Rect("Safe", ui.root);
    UIFactory::Stretch(safe);
    safe->GetObject()->Add<SafeArea>();
    // Checked before any frame has run: the area is already fitted when the component is added.
    ExpectRect(ui.Ref(safe), 0, 0, 1920, 1080, "whole screen");
    // A notch on the left in landscape, then the phone turned round.
    Screen::Safe = {80, 0, 1840, 1080};
    Frame();
    ExpectRect(ui.Ref(safe), 80, 0, 1840, 1080, "notch left");
    Screen::Safe = {0, 0, 1840, 1080};
    Frame();
    ExpectRect(ui.Ref(safe), 0, 0, 1840, 1080, "notch right");
    RectTransform* dim = UIFactory::Rect("Dim", safe);
    // Negative insets grow the rectangle past its parent. With the safe area ending at 1840, the
    // right edge lands at 2040 and the left one at -200, so a notch of 80 on either side stays
    // covered.
    UIFactory::Stretch(dim, -200, -200, -200, -200);
    UIRect r = ui.Ref(dim);
    EXPECT_LE(r.X, 0);
    EXPECT_GE(r.XMax(), 1920) << "a panel's dimmer still covers the screen edges";
    // The safe rectangle is global and TearDown does not touch it, so the test puts it back
    // itself.
    Screen::Safe = {};
}

}  // namespace tw::test

namespace tw::test {

// The order of sounds is read from Next, which goes up by one with each sound played. The action
// notes it while it runs: 1 means the click came first, 0 would mean the action did, and the
// starting 99 would show that the action did not run at all.
TEST(UISounds, ButtonsClickBeforeTheirActionAndStarsDingHigherEachTime) {
    TempDataDir data;  // default settings: sound on
    UIScene ui;
    Sfx* sfx = ui.scene.Create("Tumblewick")->Add<Sfx>();
    ASSERT_EQ(Sfx::I, sfx);
    uint32_t playsAtAction = 99;
    Button* b = UIFactory::MakeButton(ui.root, "ИГРАТЬ", {1, 1, 1, 1}, {0, 0, 0, 1}, 58,
                                      [&] { playsAtAction = sfx->Next(); });
    UIFactory::Place(b->TargetGraphic()->Rect(), {0.5f, 0.5f}, {0, 0}, {400, 120});
    Input::PointerDown(1, ui.Px({960, 540}));
    Input::PointerUp(1, ui.Px({960, 540}));
    ui.Frame();
    EXPECT_EQ(playsAtAction, 1u) << "the click sound played first";
    EXPECT_EQ(sfx->Source(0)->Clip()->Name(), sfx->Clips()[3]->Name());

    Image* star = UIFactory::Img("Star", ui.root, {1, 0.8f, 0.15f, 1}, UIFactory::Star());
    auto* pop = star->GetObject()->Add<StarPop>();
    pop->Play(0.25f, 2);
    // 30 steps of 0.01 s go past the delay of 0.25 s. Next then stands at 2, so the star has
    // played exactly one sound, on the source after the click's.
    for (int i = 0; i < 30; ++i) ui.Frame(0.01f);
    ASSERT_EQ(sfx->Next(), 2u);
    EXPECT_EQ(sfx->Source(1)->Clip()->Name(), sfx->Clips()[2]->Name()) << "the ding";
    EXPECT_NEAR(sfx->Source(1)->Pitch(), 1.24f, 1e-5f);
}

}  // namespace tw::test
