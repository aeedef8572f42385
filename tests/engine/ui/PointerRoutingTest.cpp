// Pointers reach the element they went down on: several fingers at once, fingers sliding
// off, elements that let touches through and a dimmer that stops them, drags in a list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/engine/ui/UIFixture.h"

namespace tw::test {

namespace {

// Writes every pointer event it hears into a shared log.
struct Recorder : Component, PointerHandler {
    // Not owned. Listen sets it before any event arrives, and Say uses it without a check.
    std::vector<std::string>* log = nullptr;
    std::string name;
    // Asks for these three kinds and no drag events, so a drag that starts on a recorded element
    // is left to the ScrollRect around it.
    unsigned PointerEvents() const override { return Down | Up | Click; }
    void OnPointerDown(const PointerEventData& e) override { Say("down", e); }
    void OnPointerUp(const PointerEventData& e) override { Say("up", e); }
    void OnPointerClick(const PointerEventData& e) override { Say("click", e); }
    // Entries read like "A down 1": element, event, pointer id. The tests compare them literally,
    // so the format is part of their expectations.
    void Say(const char* what, const PointerEventData& e) {
        log->push_back(name + " " + what + " " + std::to_string(e.PointerId));
    }
};

// Down, Up and Move take reference units and convert them to pixels. Tests run a Frame before they
// check what the events did.
struct Routing : ::testing::Test {
    UIScene ui;
    std::vector<std::string> log;

    // Positions count from the parent's bottom-left corner. A box made later under the same parent
    // lies on top of the earlier ones.
    Image* Box(const char* name, Object* parent, Vec2 pos, Vec2 size, bool hits = true) {
        RectTransform* rt = RectTransform::Create(name, parent);
        rt->AnchorMin = rt->AnchorMax = rt->Pivot = {0, 0};
        rt->AnchoredPosition = pos;
        rt->SizeDelta = size;
        Image* img = rt->GetObject()->Add<Image>();
        img->RaycastTarget = hits;
        return img;
    }
    // Copies the object's name into the recorder, so elements that have to be told apart in the
    // log need different names.
    Recorder* Listen(Image* img) {
        auto* r = img->GetObject()->Add<Recorder>();
        r->log = &log;
        r->name = img->GetObject()->name;
        return r;
    }
    void Down(int id, Vec2 ref) { Input::PointerDown(id, ui.Px(ref)); }
    void Up(int id, Vec2 ref) { Input::PointerUp(id, ui.Px(ref)); }
    void Move(int id, Vec2 ref) { Input::PointerMove(id, ui.Px(ref)); }
    void Frame() { ui.Frame(); }
};

}  // namespace

TEST_F(Routing, EachFingerKeepsTheElementItWentDownOnUntilItLifts) {
    Image* a = Box("A", ui.root->GetObject(), {100, 100}, {300, 300});
    Image* b = Box("B", ui.root->GetObject(), {600, 100}, {300, 300});
    Listen(a);
    Listen(b);
    Down(1, {150, 150});
    Down(2, {350, 350});  // a second finger on the same element
    Frame();
    Down(3, {700, 200});
    // B covers x 600 to 900 and y 100 to 400, so (750, 250) is well inside it.
    Move(1, {750, 250});  // finger 1 slides off A onto B
    Frame();
    Up(2, {350, 350});
    Frame();
    Up(1, {750, 250});  // lifts over B: A hears it, and nobody clicks
    Up(3, {700, 200});
    Frame();
    // Each finger is judged alone. Finger 2 lifts over A and clicks although finger 1 has left A;
    // finger 1 gives A an up without a click and B hears nothing of it. The up comes before the
    // click.
    EXPECT_EQ(log, (std::vector<std::string>{"A down 1", "A down 2", "B down 3", "A up 2",
                                             "A click 2", "A up 1", "B up 3", "B click 3"}));
    // A lifted finger is forgotten, so no pointer is left over.
    EXPECT_EQ(ui.events->PointerCount(), 0);
}

TEST_F(Routing, TouchesPassThroughElementsWithoutHitsAndStopAtADimmer) {
    Image* button = Box("Button", ui.root->GetObject(), {100, 100}, {400, 200});
    Listen(button);
    Box("Label", button->GetObject(), {0, 0}, {400, 200}, false);  // on top, no hits
    Down(1, {200, 150});
    Up(1, {200, 150});
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"Button down 1", "Button up 1", "Button click 1"}));

    log.clear();
    // Reaches 200 units beyond the 1920 × 1080 area on every side. As the last child of the root
    // it lies over the button.
    Image* dim = Box("Dim", ui.root->GetObject(), {-200, -200}, {2320, 1480});
    Down(1, {200, 150});
    Up(1, {200, 150});
    Frame();
    EXPECT_TRUE(log.empty()) << "the dimmer takes the touch although nothing on it reacts";

    dim->GetObject()->SetActive(false);
    Down(4, {200, 150});
    Up(4, {200, 150});
    Frame();
    EXPECT_EQ(log.size(), 3u) << "a hidden dimmer stops nothing";
}

TEST_F(Routing, GroupsAndCanvasOrderDecideWhatIsHit) {
    Image* a = Box("A", ui.root->GetObject(), {100, 100}, {400, 200});
    Listen(a);
    // A canvas of a higher sorting order lies over the first one.
    RectTransform* top = RectTransform::Create("Top", nullptr, &ui.scene);
    top->GetObject()->Add<Canvas>()->SortingOrder = 20;
    top->GetObject()->Add<CanvasScaler>()->MatchWidthOrHeight = 1;
    top->GetObject()->Add<GraphicRaycaster>();
    Image* cover = Box("Cover", top->GetObject(), {0, 0}, {300, 300});
    Listen(cover);
    // (200, 150) lies inside both A and Cover, so the order of the canvases alone decides who gets
    // the touch.
    Down(1, {200, 150});
    Up(1, {200, 150});
    Frame();
    EXPECT_EQ(log.front(), "Cover down 1");
    // A group that does not block hits lets them through its whole subtree.
    log.clear();
    // The group sits on Cover itself, so the element carrying the group lets hits through as well
    // as its children.
    cover->GetObject()->Add<CanvasGroup>()->BlocksRaycasts = false;
    Down(1, {200, 150});
    Up(1, {200, 150});
    Frame();
    EXPECT_EQ(log.front(), "A down 1");
    // A group that is not interactable greys its buttons and stops their clicks.
    auto* button = a->GetObject()->Add<Button>();
    int clicks = 0;
    button->OnClick.Add([&] { ++clicks; });
    // Cover still lets hits through, so this touch does reach A. It is the group on the button's
    // own object that suppresses the click.
    a->GetObject()->Add<CanvasGroup>()->Interactable = false;
    Down(1, {200, 150});
    Up(1, {200, 150});
    Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button->CurrentState(), Button::State::Disabled);
    EXPECT_EQ(button->TargetGraphic(), a) << "a plain button tints its own image";
}

TEST_F(Routing, AButtonClicksOnlyWhenReleasedOverItAndListenersRunInOrder) {
    Image* img = Box("Btn", ui.root->GetObject(), {100, 100}, {400, 200});
    auto* button = img->GetObject()->Add<Button>();
    button->SetTargetGraphic(img);
    std::vector<int> order;
    button->OnClick.Add([&] { order.push_back(1); });
    button->OnClick.Add([&] { order.push_back(2); });
    Down(1, {200, 150});
    Frame();
    EXPECT_EQ(button->CurrentState(), Button::State::Pressed);
    // (900, 900) is outside the button, which spans x 100 to 500 and y 100 to 300. The finger is
    // still down, so only the pressed look may go.
    Move(1, {900, 900});
    Frame();
    EXPECT_NE(button->CurrentState(), Button::State::Pressed) << "slid off: not pressed";
    Up(1, {900, 900});
    Frame();
    // Released outside, so neither listener ran.
    EXPECT_TRUE(order.empty());
    Down(1, {200, 150});
    // The finger leaves and returns within one press. Where it lifts decides the click, not
    // whether it stayed over the button all the time.
    Move(1, {900, 900});
    Frame();
    Move(1, {300, 150});  // back over it before lifting
    Up(1, {300, 150});
    Frame();
    // One entry per listener, in the order they were added, so this one release made one click.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    button->SetInteractable(false);
    Down(1, {200, 150});
    Up(1, {200, 150});
    Frame();
    EXPECT_EQ(order.size(), 2u) << "disabled buttons do not click";
    EXPECT_EQ(button->CurrentState(), Button::State::Disabled);
}

TEST_F(Routing, DraggingAListCancelsThePressOfTheRowButton) {
    Image* view = Box("View", ui.root->GetObject(), {100, 100}, {500, 400});
    view->GetObject()->Add<RectMask>();
    auto* scroll = view->GetObject()->Add<ScrollRect>();
    scroll->Horizontal = false;
    RectTransform* content = RectTransform::Create("Content", view->GetObject());
    content->AnchorMin = {0, 1};
    content->AnchorMax = {1, 1};
    content->Pivot = {0.5f, 1};
    content->SizeDelta = {0, 0};
    auto* list = content->GetObject()->Add<VerticalLayoutGroup>();
    // Rows keep their height of 100, while the list stretches their width from 0 to that of the
    // view. Without the stretching, the press at x = 300 would find no row.
    list->ChildControlHeight = list->ChildForceExpandHeight = false;
    content->GetObject()->Add<ContentSizeFitter>()->VerticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    scroll->Content = content;
    scroll->Viewport = view->Rect();
    std::vector<Recorder*> rows;
    for (int i = 0; i < 8; ++i) {
        // Only the first row is called Row0, so an event that strays to another row would show up
        // in the log as plain "Row".
        Image* row = Box(i == 0 ? "Row0" : "Row", content->GetObject(), {0, 0}, {0, 100});
        rows.push_back(Listen(row));
    }
    Frame();
    EXPECT_NEAR(content->SizeDelta.y, 800, 0.01f);
    // The view's top edge is y = 500, so Row0 spans 400 to 500 and the finger lands in its middle.
    Down(1, {300, 450});  // on Row0
    Frame();
    Move(1, {300, 480});  // 30 units up: past the threshold
    Frame();
    Move(1, {300, 560});
    Frame();
    // Counted from 480, where the drag was recognised: 560 - 480 = 80. Counting from the press at
    // 450 would give 110.
    EXPECT_NEAR(content->AnchoredPosition.y, 80, 0.01f)
        << "the content follows the finger from where the drag began";
    Up(1, {300, 560});
    Frame();
    EXPECT_GT(content->AnchoredPosition.y, 90) << "it glides on after the release";
    // Enough frames for the glide to die out and for any overshoot at the end to settle.
    for (int i = 0; i < 240; ++i) Frame();
    // The row is told that the finger lifted, but the drag has cancelled its click.
    EXPECT_EQ(log, (std::vector<std::string>{"Row0 down 1", "Row0 up 1"})) << "no click";
    EXPECT_LE(content->AnchoredPosition.y, 400.6f) << "within the end (800 - 400)";
    // Exactly zero, not just small: the glide has to end.
    EXPECT_EQ(scroll->Velocity, Vec2(0.0f)) << "and comes to rest";
}

TEST(ScrollClamping, ElasticEndsSpringBackAndClampedEndsStop) {
    UIScene ui;
    RectTransform* view = RectTransform::Create("View", ui.root->GetObject());
    view->AnchorMin = view->AnchorMax = view->Pivot = {0, 0};
    view->SizeDelta = {400, 300};
    view->GetObject()->Add<Image>();
    auto* scroll = view->GetObject()->Add<ScrollRect>();
    scroll->Horizontal = false;
    RectTransform* content = RectTransform::Create("Content", view->GetObject());
    content->AnchorMin = {0, 1};
    content->AnchorMax = {1, 1};
    content->Pivot = {0.5f, 1};
    content->SizeDelta = {0, 1000};
    // No Viewport is set here. The limit of 700 expected below is 1000 - 300, so the ScrollRect's
    // own rectangle serves as the view.
    scroll->Content = content;
    ui.Frame();

    struct Case {
        // Offsets run from 0 at the top to 700 at the bottom: -120 lies past the top and returns
        // to 0, 900 lies past the bottom and returns to 700, and 350 is in range and has to stay
        // put.
        float start, expect;
    } cases[] = {{-120, 0}, {900, 700}, {350, 350}};
    for (auto mode : {ScrollRect::MovementType::Elastic, ScrollRect::MovementType::Clamped}) {
        scroll->Movement = mode;
        for (const Case& c : cases) {
            content->AnchoredPosition = {0, c.start};
            // Clears the speed left from the previous case, which would otherwise carry this one
            // away from its start.
            scroll->Velocity = {0, 0};
            if (mode == ScrollRect::MovementType::Clamped) {
                // Clamped: any move past an end stops at it at once.
                PointerEventData wheel;
                // Far below the tolerance of 0.6, so the step triggers the clamping without itself
                // showing in the result.
                wheel.ScrollDelta = {0, 0.0001f};
                scroll->OnScroll(wheel);
            }
            for (int i = 0; i < 120; ++i) ui.Frame();
            EXPECT_NEAR(content->AnchoredPosition.y, c.expect, 0.6f)
                << "from " << c.start
                << (mode == ScrollRect::MovementType::Clamped ? " clamped" : "");
        }
    }
    // The wheel: one step up from the bottom end moves 40 units toward the top.
    scroll->Movement = ScrollRect::MovementType::Elastic;
    scroll->ScrollSensitivity = 40;
    content->AnchoredPosition = {0, 700};
    PointerEventData wheel;
    wheel.ScrollDelta = {0, 1};
    scroll->OnScroll(wheel);
    // 700 - 1 * 40 = 660, checked without running a frame: the wheel moves the content at once.
    EXPECT_NEAR(content->AnchoredPosition.y, 660, 1e-3f);
    // A short list does not scroll at all.
    content->SizeDelta = {0, 200};
    // Content of 200 in a view of 300 has no range to scroll, so both ends are at 0 and the offset
    // of 50 springs back.
    content->AnchoredPosition = {0, 50};
    for (int i = 0; i < 120; ++i) ui.Frame();
    EXPECT_NEAR(content->AnchoredPosition.y, 0, 0.6f);
}

}  // namespace tw::test
