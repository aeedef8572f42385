/*
 * Moves a button selection by keyboard and gamepad inside the open menu scope and draws a ring
 * around the selected button. Each LateUpdate first settles the current scope and button, then
 * turns pointer, key and pad input into steps, and last lays out, scrolls and places the ring, so
 * the ring shows the outcome of the same frame's input. The selection is held as a Ref together
 * with the object's name, so it can be found again when a menu rebuilds its buttons. Which scopes
 * were open at the end of one frame decides in the next whether an old selection comes back.
 */
#include "engine/ui/Navigator.h"

#include <cmath>
#include <limits>

#include "engine/platform/Gamepad.h"
#include "engine/platform/Input.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"

namespace tw {

namespace {

// An object counts as under itself; a null o gives false.
bool Under(const Object* o, const Object* root) {
    for (; o; o = o->Parent())
        if (o == root) return true;
    return false;
}

// Both pointers may be null, so callers pass the results of Ref::Get and Scope straight in. The
// ancestry test matters for a remembered selection, which may be a working button of another
// scope.
bool NavigableIn(const Button* b, const RectTransform* scope) {
    return b && scope && b->Navigable && b->IsActiveAndEnabled() && b->IsInteractable() &&
           Under(b->GetObject(), scope->GetObject());
}

Vec2 CentreOf(const Button* b) {
    RectTransform* rt = RectOf(b->GetObject());
    return rt ? rt->ScreenRect().Center() : Vec2(0.0f);
}

Vec2 Unit(Navigator::Dir d) {
    switch (d) {
        case Navigator::Dir::Left:
            return {-1, 0};
        case Navigator::Dir::Right:
            return {1, 0};
        case Navigator::Dir::Up:
            return {0, 1};  // screen pixels grow upward
        case Navigator::Dir::Down:
            return {0, -1};
    }
    return {0, 0};
}

// Brings screen rectangles up to date before they are compared or copied; does nothing for null or
// for an element without a canvas.
void LayOut(const RectTransform* rt) {
    if (Canvas* c = rt ? rt->GetCanvas() : nullptr) c->UpdateLayout();
}

}  // namespace

// The first navigator to awake stays current; a later one does not displace it, and OnDestroy
// clears the pointer only for its holder.
void Navigator::Awake() {
    if (!current) current = this;
}

void Navigator::OnDestroy() {
    if (current == this) current = nullptr;
}

void Navigator::OnDisable() {
    if (RectTransform* ring = Ring.Get()) ring->GetObject()->SetActive(false);
    scope = Ref<RectTransform>();
    selected = Ref<Button>();
    selectedName.clear();
    // With these cleared, the next Refresh treats an open scope as newly opened and starts on its
    // primary or first button, not on a kept selection.
    wasOpen.assign(wasOpen.size(), false);
}

RectTransform* Navigator::Scope() const {
    // Later entries win: with a menu at 0 and a dialog at 1, both active, the dialog is the scope,
    // and the menu is again once the dialog is inactive or gone.
    for (size_t i = Scopes.size(); i-- > 0;)
        if (RectTransform* s = Scopes[i].Get(); s && s->GetObject()->ActiveInHierarchy()) return s;
    return nullptr;
}

std::vector<Button*> Navigator::Navigable() const {
    std::vector<Button*> out;
    RectTransform* s = Scope();
    if (!s) return out;
    std::vector<Button*> all;
    s->GetObject()->GetAllInChildren<Button>(all, false);
    for (Button* b : all)
        if (NavigableIn(b, s)) out.push_back(b);
    return out;
}

bool Navigator::Select(Button* b) {
    if (!NavigableIn(b, Scope())) return false;
    selected = b;
    selectedName = b->GetObject()->name;
    // Only a request: PlaceRing carries it out once the ring is visible and the canvas is laid
    // out.
    scrollPending = true;
    return true;
}

Button* Navigator::Pick(const std::vector<Button*>& candidates, const Button* from, Dir d) {
    if (!from) return nullptr;
    const Vec2 c = CentreOf(from), u = Unit(d);
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Button* b : candidates) {
        if (b == from) continue;
        const Vec2 v = CentreOf(b) - c;
        const float along = glm::dot(v, u);
        if (along < 1.0f) continue;  // not that way (or level with it)
        // u has length 1, so this cross product is the offset perpendicular to the direction, in
        // pixels.
        const float across = std::abs(v.x * u.y - v.y * u.x);
        // Sideways distance counts double: the button straight ahead wins over a nearer
        // one off to the side.
        const float score = along + 2 * across;
        // Going Right, a level button 100 pixels ahead scores 100, while one 60 ahead and 30 up
        // scores 60 + 2 * 30 = 120 and loses. A tie keeps the earlier candidate.
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    return best;
}

// False means the selection stayed put. If the selected button can no longer be used, the press
// goes to the first button in the list instead of moving. Layout comes first because Pick compares
// screen positions.
bool Navigator::Move(Dir d) {
    RectTransform* s = Scope();
    if (!s) return false;
    LayOut(s);
    Button* from = selected.Get();
    std::vector<Button*> list = Navigable();
    if (!NavigableIn(from, s)) return !list.empty() && Select(list.front());
    Button* to = Pick(list, from, d);
    return to && Select(to);
}

bool Navigator::Submit() {
    Button* b = selected.Get();
    if (!NavigableIn(b, Scope())) return false;
    // The click a pointer released over the button gives, to every click handler on it.
    std::vector<Ref<Component>> handlers;
    // Handlers are collected before any is called, since a click may destroy or disable components
    // or change the list being walked. The Ref and the second enabled check skip those that went
    // away meanwhile.
    for (auto& c : b->GetObject()->Components())
        if (auto* h = dynamic_cast<PointerHandler*>(c.get());
            h && (h->PointerEvents() & PointerHandler::Click) && c->IsActiveAndEnabled())
            handlers.emplace_back(c.get());
    PointerEventData e;
    e.Position = e.PressPosition = CentreOf(b);
    for (const Ref<Component>& r : handlers)
        if (Component* c = r.Get(); c && c->IsActiveAndEnabled())
            dynamic_cast<PointerHandler*>(c)->OnPointerClick(e);
    return true;
}

void Navigator::Refresh() {
    RectTransform* s = Scope();
    wasOpen.resize(Scopes.size(), false);
    kept.resize(Scopes.size());
    if (s != scope.Get()) {
        // Stores the outgoing scope's selection before it is cleared below. The null test keeps
        // empty entries in Scopes from matching a scope that no longer exists.
        for (size_t i = 0; i < Scopes.size(); ++i)
            if (Scopes[i] == scope.Get() && scope.Get()) kept[i] = selected;
        scope = s;
        selected = Ref<Button>();
        selectedName.clear();
        // A scope that stayed open under the one that closed takes its selection back.
        Button* back = nullptr;
        // A dialog in slot 1 opening over a menu in slot 0 leaves the menu's button in kept[0].
        // When the dialog closes, wasOpen[0] is still true and that button returns; a menu that
        // was itself closed last frame starts afresh.
        for (size_t i = 0; i < Scopes.size(); ++i)
            if (s && Scopes[i] == s && wasOpen[i]) back = kept[i].Get();
        Button* p = s && Primary ? Primary(s) : nullptr;
        // Select refuses null and unusable buttons, so each choice falls through to the next.
        if (!Select(back) && !Select(p)) {
            std::vector<Button*> list = Navigable();
            if (!list.empty()) Select(list.front());
        }
        return;
    }
    if (!s || NavigableIn(selected.Get(), s)) return;
    // The selection went away: a rebuilt button of the same name takes its place.
    const std::string name = selectedName;
    // selectedName stays as it is: if the list is empty now, a later Refresh can still find the
    // rebuilt button by name.
    selected = Ref<Button>();
    std::vector<Button*> list = Navigable();
    for (Button* b : list)
        if (!name.empty() && b->GetObject()->name == name) {
            Select(b);
            return;
        }
    if (!Select(Primary ? Primary(s) : nullptr) && !list.empty()) Select(list.front());
}

namespace {

// What a key or pad press means to the selection: a way to move, a click, or nothing.
struct Press {
    // False for input that means nothing here. Way is read only when Click is false.
    bool Any = false;
    bool Click = false;
    Navigator::Dir Way = Navigator::Dir::Down;
};

constexpr Press Towards(Navigator::Dir d) {
    return {true, false, d};
}
constexpr Press Clicks{true, true, Navigator::Dir::Down};

Press PressOf(Key k) {
    switch (k) {
        case Key::Left:
            return Towards(Navigator::Dir::Left);
        case Key::Right:
            return Towards(Navigator::Dir::Right);
        case Key::Up:
            return Towards(Navigator::Dir::Up);
        case Key::Down:
            return Towards(Navigator::Dir::Down);
        case Key::Return:
            return Clicks;
        default:
            return {};
    }
}

Press PressOf(PadButton b) {
    switch (b) {
        case PadButton::DpadLeft:
        case PadButton::StickLeft:
            return Towards(Navigator::Dir::Left);
        case PadButton::DpadRight:
        case PadButton::StickRight:
            return Towards(Navigator::Dir::Right);
        case PadButton::DpadUp:
        case PadButton::StickUp:
            return Towards(Navigator::Dir::Up);
        case PadButton::DpadDown:
        case PadButton::StickDown:
            return Towards(Navigator::Dir::Down);
        case PadButton::A:
            return Clicks;
        default:
            return {};
    }
}

}  // namespace

void Navigator::ReadInput() {
    // Pointer use hides the ring; a button pressed with it becomes the selection.
    bool pointer = !Input::PointerEvents().empty();
    if (Input::MousePresent()) {
        const Vec2 m = Input::MousePosition();
        // A negative stored x counts as no earlier position, so the reading that replaces it is
        // not taken for a movement.
        if (lastMouse.x >= 0 && m != lastMouse) pointer = true;
        lastMouse = m;
    }
    if (pointer) {
        ringShown = false;
        pointerHid = true;
    }
    for (const PointerEvent& ev : Input::PointerEvents()) {
        if (!ev.down) continue;
        Graphic* g = EventSystem::RaycastTop(ev.position);
        // The search goes upward from the graphic hit, so pressing a label inside a button finds
        // the button.
        Object* o = FindPointerTarget(g ? g->GetObject() : nullptr, PointerHandler::Click);
        if (Button* b = o ? o->Get<Button>() : nullptr; NavigableIn(b, Scope())) {
            // Set directly, not through Select, so that a press does not ask for a scroll under
            // the pointer.
            selected = b;
            selectedName = b->GetObject()->name;
        }
    }
    // Every press is a step of its own, in the order pressed, however many came in one frame.
    for (Key k : Input::Presses())
        if (Press p = PressOf(k); p.Any) Step(p.Click, p.Way);
    for (PadButton b : Gamepad::Presses())
        if (Press p = PressOf(b); p.Any) Step(p.Click, p.Way);
}

// With the ring hidden, two Down presses in one frame first reveal it and then move once. The
// closing Refresh lets the next press of the same frame act on the scope the click left open.
void Navigator::Step(bool click, Dir way) {
    // Nothing open (or a click just left the menus): the keys steer something else.
    if (!Scope()) return;
    if (!ringShown) {
        // The first press after pointer use only shows where the selection is, Enter too: it
        // would click a button the player never saw selected. Before any pointer use Enter
        // clicks at once, every screen opening on its main button.
        ringShown = true;
        const bool afterPointer = pointerHid;
        pointerHid = false;
        if (!click || afterPointer) return;
    } else if (!click) {
        Move(way);
        return;
    }
    Submit();
    Refresh();  // the click may have opened or closed a scope
}

// Shifts the content of the nearest enclosing scroll view just far enough to show the button,
// along the axes that view scrolls.
void Navigator::ScrollIntoView(Button* b) {
    RectTransform* rt = RectOf(b->GetObject());
    ScrollRect* scroll = nullptr;
    for (Object* o = b->GetObject()->Parent(); o && !scroll; o = o->Parent())
        scroll = o->Get<ScrollRect>();
    if (!rt || !scroll || !scroll->Content) return;
    RectTransform* view = scroll->Viewport ? scroll->Viewport.Get() : RectOf(scroll->GetObject());
    if (!view || !rt->LaidOut()) return;
    const UIRect r = rt->ScreenRect(), v = view->ScreenRect();
    const Vec2 k = view->ScreenScale();
    if (k.x <= 0 || k.y <= 0) return;
    const float margin = 12;  // reference units kept clear of the view's edge
    Vec2 delta(0.0f);
    if (scroll->Vertical) {
        // Screen y grows upward, so a button above the view needs the content moved down: 40
        // pixels over at scale 2 gives -(40 / 2 + 12) = -32 units. If both edges stick out, the
        // top one decides.
        if (r.YMax() > v.YMax())
            delta.y = -((r.YMax() - v.YMax()) / k.y + margin);
        else if (r.Y < v.Y)
            delta.y = (v.Y - r.Y) / k.y + margin;
    }
    if (scroll->Horizontal) {
        if (r.XMax() > v.XMax())
            delta.x = -((r.XMax() - v.XMax()) / k.x + margin);
        else if (r.X < v.X)
            delta.x = (v.X - r.X) / k.x + margin;
    }
    if (delta == Vec2(0.0f)) return;
    // Never past the content's ends.
    delta += scroll->CalculateOffset(delta);
    // Leftover scroll motion would go on moving the content after this jump.
    scroll->Velocity = Vec2(0.0f);
    scroll->Content->AnchoredPosition += delta;
    // PlaceRing reads the button's screen rectangle right afterwards and needs its new position.
    LayOut(view);
}

void Navigator::PlaceRing() {
    RectTransform* ring = Ring.Get();
    if (!ring) return;
    Button* b = selected.Get();
    const bool show = ringShown && b && NavigableIn(b, scope.Get());
    if (ring->GetObject()->ActiveSelf() != show) ring->GetObject()->SetActive(show);
    if (!show) return;
    LayOut(scope.Get());
    if (scrollPending) {
        // Cleared before the attempt, so one selection scrolls at most once and the player can
        // then scroll away from it.
        scrollPending = false;
        ScrollIntoView(b);
    }
    Object* parentObj = ring->GetObject()->Parent();
    RectTransform* parent = parentObj ? RectOf(parentObj) : nullptr;
    RectTransform* rt = RectOf(b->GetObject());
    if (!parent || !rt || !rt->LaidOut()) return;
    if (!parentObj->Children().empty() && parentObj->Children().back() != ring->GetObject())
        ring->GetObject()->SetAsLastSibling();
    const Vec2 k = parent->ScreenScale();
    if (k.x <= 0 || k.y <= 0) return;
    const UIRect r = rt->ScreenRect(), p = parent->Rect();
    ring->AnchorMin = ring->AnchorMax = ring->Pivot = Vec2(0.5f);
    // The anchors sit at the parent's centre, so the position is measured from there and not from
    // the parent's pivot.
    ring->AnchoredPosition = parent->ScreenToLocal(r.Center()) - p.Center();
    // Pixels become the parent's units, with padding on both sides: 200 pixels at scale 2 with a
    // padding of 4 give 100 + 8 = 108.
    ring->SizeDelta = r.Size() / k + Vec2(2 * RingPadding);
}

void Navigator::LateUpdate() {
    Refresh();
    ReadInput();
    PlaceRing();
    // Recorded last, because every Refresh in a frame, the one after a click included, must
    // compare with the end of the previous frame.
    wasOpen.resize(Scopes.size(), false);
    for (size_t i = 0; i < Scopes.size(); ++i) {
        RectTransform* s = Scopes[i].Get();
        wasOpen[i] = s && s->GetObject()->ActiveInHierarchy();
    }
}

}  // namespace tw
