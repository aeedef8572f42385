// Moving a selection between buttons with the arrow keys: the nearest button the pressed way,
// disabled ones skipped, an overlay keeping the selection to itself, the ring over the
// selection and out of the way of the mouse, a long list scrolled to the selection.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/engine/ui/UIFixture.h"

namespace tw::test {

namespace {

// Each test starts with the screen active, the overlay hidden, no clicks recorded and one frame
// already run, so the navigator has made its first selection before the test body begins.
struct Nav : ::testing::Test {
    // The window is 1280 × 720 while positions are given in 1920 × 1080 units, so one unit is two
    // thirds of a pixel. Pointer positions therefore have to go through ui.Px.
    UIScene ui{1280, 720};
    Navigator* nav = nullptr;
    RectTransform *screen = nullptr, *overlay = nullptr, *ring = nullptr;
    std::map<std::string, Button*> buttons;
    std::vector<std::string> clicks;

    void SetUp() override {
        screen = Layer("Screen");
        overlay = Layer("Overlay");
        // Bottom-left positions in reference units (1920 × 1080), 200 × 100 each:
        //   A       B       C
        //              E
        //   D               F
        for (auto [name, pos] : std::vector<std::pair<const char*, Vec2>>{{"A", {100, 800}},
                                                                          {"B", {600, 800}},
                                                                          {"C", {1100, 800}},
                                                                          {"D", {100, 400}},
                                                                          {"E", {650, 550}},
                                                                          {"F", {1100, 400}}})
            Make(name, screen, pos);
        // The overlay: a dimmer over everything and its own two buttons.
        Image* dim = Box("Dim", overlay, {0, 0}, {1920, 1080});
        dim->RaycastTarget = true;
        // Made after the dimmer, the two buttons are later siblings and lie above it. In the other
        // order the dimmer would cover them.
        Make("OK", overlay, {600, 300});
        Make("Cancel", overlay, {1000, 300});
        // Hidden from the start, so the screen is the scope until a test opens the overlay.
        overlay->GetObject()->SetActive(false);

        ring = RectTransform::Create("Ring", ui.root->GetObject());
        // The ring lies over the selected button. If its image took hits, it would catch the
        // clicks meant for that button.
        ring->GetObject()->Add<Image>()->RaycastTarget = false;
        nav = ui.root->GetObject()->Add<Navigator>();
        // Order matters: when both layers are active the later entry wins, which is how the
        // overlay takes the keys from the screen.
        nav->Scopes = {Ref<RectTransform>(screen), Ref<RectTransform>(overlay)};
        nav->Ring = Ref<RectTransform>(ring);
        // Every scope other than the overlay gets B, even one that does not contain B. The long
        // list test relies on that to see the fallback to the first button.
        nav->Primary = [this](RectTransform* s) {
            return s == overlay ? buttons["OK"] : buttons["B"];
        };
        ui.Frame();
    }

    RectTransform* Layer(const char* name) {
        RectTransform* rt = RectTransform::Create(name, ui.root->GetObject());
        rt->StretchToParent();
        return rt;
    }
    Image* Box(const char* name, RectTransform* parent, Vec2 pos, Vec2 size) {
        RectTransform* rt = RectTransform::Create(name, parent->GetObject());
        rt->AnchorMin = rt->AnchorMax = rt->Pivot = {0, 0};
        rt->AnchoredPosition = pos;
        rt->SizeDelta = size;
        return rt->GetObject()->Add<Image>();
    }
    // Registers the button under its name and records that name on each click, so tests can
    // address buttons and check clicks by name. The lambda copies the name, since the reference
    // may be gone by the time of a click.
    Button* Make(const std::string& name, RectTransform* parent, Vec2 pos) {
        Image* img = Box(name.c_str(), parent, pos, {200, 100});
        img->RaycastTarget = true;
        auto* b = img->GetObject()->Add<Button>();
        b->OnClick.Add([this, name] { clicks.push_back(name); });
        buttons[name] = b;
        return b;
    }

    // Press and release get a frame each, so the press is seen while the key is down, and a second
    // Tap of the same key counts as a new press.
    void Tap(Key k) {
        Input::KeyDown(k);
        ui.Frame();
        Input::KeyUp(k);
        ui.Frame();
    }
    std::string Selected() const {
        return nav->Selected() ? nav->Selected()->GetObject()->name : "(none)";
    }
    /// Selects from, then presses k.
    std::string From(const std::string& from, Key k) {
        // The name must belong to a button built by Make: the map's operator[] would insert a null
        // pointer for an unknown one.
        EXPECT_TRUE(nav->Select(buttons[from])) << from;
        Tap(k);
        return Selected();
    }
};

TEST_F(Nav, ADirectionPicksTheNearestButtonThatWay) {
    EXPECT_EQ(Selected(), "B") << "the screen opens on its primary button";
    Tap(Key::Down);  // the first press after nothing was shown only shows the ring
    EXPECT_TRUE(nav->RingShown());
    EXPECT_EQ(Selected(), "B");
    struct Case {
        const char *from, *want;
        Key key;
    };
    // Each case selects its own starting button, so the order of the cases does not matter.
    // Distance can outweigh being level: from the centre of D, E is 550 to the right and 150 up, F
    // is 1000 to the right and level, and Right picks E. From E, F and C are both 450 to the
    // right, but F is 150 off the line and C 250, so Right picks F.
    const Case cases[] = {
        {"A", "B", Key::Right},  // straight ahead beats E, nearer but off to the side
        {"B", "C", Key::Right}, {"C", "C", Key::Right},  // nothing further: it stays
        {"A", "D", Key::Down},  {"B", "E", Key::Down},  {"E", "F", Key::Right},
        {"E", "B", Key::Up},    {"D", "E", Key::Right}, {"F", "C", Key::Up},
        {"D", "A", Key::Up},    {"A", "A", Key::Left},  {"F", "F", Key::Down},
    };
    for (const Case& c : cases) {
        const char* k = c.key == Key::Right  ? "right"
                        : c.key == Key::Left ? "left"
                        : c.key == Key::Up   ? "up"
                                             : "down";
        EXPECT_EQ(From(c.from, c.key), c.want) << c.from << " " << k;
    }
    EXPECT_TRUE(clicks.empty()) << "moving clicks nothing";
}

TEST_F(Nav, DisabledHiddenAndUnnavigableButtonsAreSkipped) {
    // Shows the ring first, so that the later presses move the selection instead of being spent on
    // showing it.
    Tap(Key::Down);
    buttons["B"]->SetInteractable(false);
    buttons["E"]->GetObject()->SetActive(false);
    ui.Frame();
    EXPECT_EQ(Selected(), "A") << "the disabled primary gives way to the first button";
    // With B disabled and E hidden, Right from A passes over both and reaches C. D reaches F in
    // the same way.
    EXPECT_EQ(From("A", Key::Right), "C");
    EXPECT_EQ(From("D", Key::Right), "F");
    // Selecting from code follows the same rule as the keys: a disabled button is refused and the
    // call reports it.
    EXPECT_FALSE(nav->Select(buttons["B"]));
    buttons["C"]->Navigable = false;  // still clickable, but out of the keys' way
    // With B, C and E out, F is the only button right of A, however far below it lies.
    EXPECT_EQ(From("A", Key::Right), "F");
    // F is below and far to the right of A, yet A is the one candidate left above it once B and C
    // are out.
    EXPECT_EQ(From("F", Key::Up), "A");
    EXPECT_EQ(From("D", Key::Right), "F");
    // The last move ended on F, so Enter clicks F.
    Tap(Key::Return);
    EXPECT_EQ(clicks, std::vector<std::string>{"F"});
}

TEST_F(Nav, EnterClicksTheSelectionAndAnOverlayKeepsItToItself) {
    Tap(Key::Return);
    EXPECT_EQ(clicks, std::vector<std::string>{"B"}) << "Enter clicks even before the ring shows";
    EXPECT_EQ(From("B", Key::Down), "E");

    overlay->GetObject()->SetActive(true);
    ui.Frame();
    EXPECT_EQ(nav->Scope(), overlay);
    EXPECT_EQ(Selected(), "OK") << "an overlay opens on its primary button";
    // OK and Cancel sit side by side at the same height. Up, Left and Down find nothing inside the
    // overlay and stay on OK, the first Right goes to Cancel, and the last two presses stay there.
    // The screen's buttons lie in those directions too, so a leak out of the scope would show.
    for (Key k : {Key::Up, Key::Left, Key::Down, Key::Right, Key::Right, Key::Up}) {
        Tap(k);
        EXPECT_TRUE(Selected() == "OK" || Selected() == "Cancel") << Selected();
    }
    EXPECT_EQ(Selected(), "Cancel");
    // Select refuses a button outside the current scope, even an enabled one.
    EXPECT_FALSE(nav->Select(buttons["A"])) << "the screen under the dimmer is out of reach";
    Tap(Key::Return);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(clicks, (std::vector<std::string>{"B", "Cancel"}));

    overlay->GetObject()->SetActive(false);
    ui.Frame();
    // The selection is remembered for each scope: E was selected before the overlay opened, and it
    // comes back instead of the primary B.
    EXPECT_EQ(Selected(), "E") << "the screen gets back the selection it had";

    // Now neither layer is active, so there is no scope, no selection and no ring.
    screen->GetObject()->SetActive(false);
    ui.Frame();
    EXPECT_EQ(nav->Scope(), nullptr);
    EXPECT_EQ(nav->Selected(), nullptr);
    EXPECT_FALSE(ring->GetObject()->ActiveSelf());
    Tap(Key::Return);
    Tap(Key::Left);
    EXPECT_EQ(clicks.size(), 2u) << "with nothing open the keys are left alone";
}

TEST_F(Nav, TheRingSitsOverTheSelectionAboveItAndMakesWayForTheMouse) {
    EXPECT_FALSE(ring->GetObject()->ActiveSelf()) << "hidden until a key is pressed";
    Tap(Key::Up);
    ASSERT_TRUE(ring->GetObject()->ActiveSelf());
    // Expects the ring to be the button's rectangle grown by RingPadding on all four sides, hence
    // twice the padding in width and height. The layout is updated first so that both rectangles
    // are current when they are read.
    auto expectOver = [&](const std::string& name) {
        ui.canvas->UpdateLayout();
        const UIRect r = ui.Ref(ring), b = ui.Ref(RectOf(buttons[name]->GetObject()));
        const float pad = nav->RingPadding;
        ExpectRect(r, b.X - pad, b.Y - pad, b.Width + 2 * pad, b.Height + 2 * pad, name.c_str());
    };
    expectOver("B");
    Tap(Key::Down);
    expectOver("E");
    EXPECT_EQ(ui.root->GetObject()->Children().back(), ring->GetObject()) << "drawn last";
    // A later element would draw over the ring: the ring goes back on top.
    Layer("Late");
    ui.Frame();
    EXPECT_EQ(ui.root->GetObject()->Children().back(), ring->GetObject());
    // (750, 600) is the centre of E, where the ring lies on top, so the hit has to pass through
    // the ring to E's own image.
    EXPECT_EQ(EventSystem::RaycastTop(ui.Px({750, 600})), buttons["E"]->TargetGraphic())
        << "the ring takes no pointer hits";

    // Two moves in two frames: at the second the pointer has a known earlier position to differ
    // from. Neither point is over a button, so the selection has no reason to change.
    Input::MouseMove(ui.Px({50, 50}));
    ui.Frame();
    Input::MouseMove(ui.Px({60, 60}));
    ui.Frame();
    EXPECT_FALSE(ring->GetObject()->ActiveSelf()) << "the mouse moved";
    EXPECT_EQ(Selected(), "E");
    Tap(Key::Right);
    EXPECT_TRUE(ring->GetObject()->ActiveSelf());
    EXPECT_EQ(Selected(), "E") << "the first press only shows the ring again";
    Tap(Key::Right);
    expectOver("F");

    // A click with the mouse moves the selection there and hides the ring.
    Input::PointerDown(PointerEvent::MouseId, ui.Px({200, 850}));
    ui.Frame();
    Input::PointerUp(PointerEvent::MouseId, ui.Px({200, 850}));
    ui.Frame();
    // (200, 850) is the centre of A, while the selection was on F, so the click alone brings the
    // selection over.
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
    EXPECT_EQ(Selected(), "A");
    EXPECT_FALSE(ring->GetObject()->ActiveSelf());
}

TEST_F(Nav, ALongListScrollsToTheSelection) {
    // Takes the screen with its six buttons out, leaving the list as the one active scope.
    screen->GetObject()->SetActive(false);
    RectTransform* list = Layer("List");
    // Inserted between the two, so the overlay stays last and would still win over the list if it
    // were opened.
    nav->Scopes.insert(nav->Scopes.begin() + 1, Ref<RectTransform>(list));
    Image* view = Box("View", list, {600, 300}, {400, 400});
    view->RaycastTarget = true;
    view->GetObject()->Add<RectMask>();
    auto* scroll = view->GetObject()->Add<ScrollRect>();
    scroll->Horizontal = false;
    RectTransform* content = RectTransform::Create("Content", view->GetObject());
    content->AnchorMin = {0, 1};
    content->AnchorMax = {1, 1};
    content->Pivot = {0.5f, 1};
    content->SizeDelta = {0, 0};
    auto* layout = content->GetObject()->Add<VerticalLayoutGroup>();
    layout->Spacing = 20;
    // Rows keep the 100 units from Make. Ten rows and nine gaps of 20 make 1180 units of content
    // in a view 400 tall.
    layout->ChildControlHeight = false;
    layout->ChildForceExpandHeight = false;
    content->GetObject()->Add<ContentSizeFitter>()->VerticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    scroll->Content = Ref<RectTransform>(content);
    scroll->Viewport = Ref<RectTransform>(view->Rect());
    for (int i = 0; i < 10; ++i) {
        Button* b = Make("Row" + std::to_string(i), list, {0, 0});
        b->GetObject()->SetParent(content->GetObject(), false);
    }
    ui.Frame();
    ASSERT_EQ(nav->Scope(), list);
    // Primary answers B here, which is not a button of this list, so the first row is selected
    // instead.
    EXPECT_EQ(Selected(), "Row0");
    // Spent on showing the ring. From here on each Down moves one row, which is what the loop
    // counts on.
    Tap(Key::Down);
    // Read once, because scrolling moves the content and leaves the view in place.
    const UIRect v = ui.Ref(view->Rect());
    for (int i = 1; i < 10; ++i) {
        Tap(Key::Down);
        ASSERT_EQ(Selected(), "Row" + std::to_string(i));
        const UIRect r = ui.Ref(RectOf(nav->Selected()->GetObject()));
        // The whole row must lie inside the view, give or take half a unit. Row i starts 120 * i
        // below the top of the content, so Row3 spans 360 to 460 and is the first that cannot be
        // shown in 400 units without scrolling.
        EXPECT_GE(r.Y, v.Y - 0.5f) << i;
        EXPECT_LE(r.YMax(), v.YMax() + 0.5f) << i;
    }
    for (int i = 8; i >= 0; --i) Tap(Key::Up);
    EXPECT_EQ(Selected(), "Row0");
    const UIRect r = ui.Ref(RectOf(nav->Selected()->GetObject()));
    EXPECT_LE(r.YMax(), v.YMax() + 0.5f);
    // A normalized position of 1 is the top end.
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.0f, 1e-3f) << "back at the top";
}

}  // namespace

}  // namespace tw::test
