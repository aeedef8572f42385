/*
 * Turns button changes and pointer positions into handler calls on interface objects. Update runs
 * Process on the current instance, which refreshes layouts, handles the downs and ups, then the
 * moves, and last the hover and the wheel. Down picks the press, click and drag targets by raycast
 * and stores them in the pointer list; Move and Up work from those stored targets. They are held
 * as Ref handles, since a handler may destroy objects. Layouts are refreshed again after each down
 * and up, so the next raycast sees what the handlers changed.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace tw {

namespace {

// kind may combine several bits; sharing one of them with PointerEvents is enough.
PointerHandler* HandlerOf(Component* c, unsigned kind) {
    if (!c || !c->IsActiveAndEnabled()) return nullptr;
    auto* h = dynamic_cast<PointerHandler*>(c);
    return h && (h->PointerEvents() & kind) ? h : nullptr;
}

// Calls f on every live handler of kind on o; handlers may destroy anything meanwhile.
template <class F>
void Send(Object* o, unsigned kind, F&& f) {
    if (!o) return;
    constexpr size_t Max = 16;
    // Handlers are gathered first, at most 16, because a call may change the component list. Each
    // is checked again just before its own call, so one destroyed or disabled by an earlier
    // handler is skipped.
    Ref<Component> list[Max];
    size_t n = 0;
    for (auto& c : o->Components())
        if (n < Max && HandlerOf(c.get(), kind)) list[n++] = c.get();
    for (size_t i = 0; i < n; ++i)
        if (PointerHandler* h = HandlerOf(list[i].Get(), kind)) f(*h);
}

void RefreshLayouts() {
    for (Canvas* c : Canvas::Sorted()) c->UpdateLayout();
}

Object* HitObject(Vec2 pos) {
    Graphic* g = EventSystem::RaycastTop(pos);
    return g ? g->GetObject() : nullptr;
}

}  // namespace

// The object itself is tried before its parents, so a hit on a button's label reaches the button.
Object* FindPointerTarget(Object* o, unsigned kind) {
    for (; o; o = o->Parent())
        for (auto& c : o->Components())
            if (HandlerOf(c.get(), kind)) return o;
    return nullptr;
}

void EventSystem::Awake() {
    if (!current) current = this;
}

void EventSystem::OnDestroy() {
    if (current == this) current = nullptr;
}

void EventSystem::Update() {
    if (current == this) Process();
}

Graphic* EventSystem::RaycastTop(Vec2 p) {
    const auto& canvases = Canvas::Sorted();
    // What is drawn last lies on top, so canvases and their hit entries are both walked backwards.
    for (size_t ci = canvases.size(); ci-- > 0;) {
        Canvas* c = canvases[ci];
        if (!c->Get<GraphicRaycaster>()) continue;
        const auto& hits = c->HitCandidates();
        for (size_t i = hits.size(); i-- > 0;) {
            const Canvas::HitEntry& h = hits[i];
            Graphic* g = h.graphic.Get();
            // The entries date from the last layout pass, so RaycastTarget and the active state
            // are read from the graphic itself.
            if (!g || !h.blocks || !g->RaycastTarget || !g->IsActiveAndEnabled()) continue;
            if (h.clipped && !h.clip.Contains(p)) continue;
            RectTransform* rt = g->Rect();
            if (rt && !rt->IsDestroying() && g->HitLocal(rt->ScreenToLocal(p))) return g;
        }
    }
    return nullptr;
}

EventSystem::Pointer* EventSystem::Find(int id) {
    for (Pointer& p : pointers)
        if (p.id == id) return &p;
    return nullptr;
}

void EventSystem::Down(int id, Vec2 pos) {
    if (Find(id)) Up(id, pos);  // a down without its up: close the old one first
    Object* hit = HitObject(pos);
    Pointer p;
    p.id = id;
    p.pressPos = p.pos = pos;
    p.click = FindPointerTarget(hit, PointerHandler::Click);
    Object* press = FindPointerTarget(hit, PointerHandler::Down);
    // An object that handles only Click still counts as pressed, so IsHeld and IsPressing work for
    // it; the Down event below goes to press alone.
    p.press = press ? press : p.click.Get();
    p.drag = FindPointerTarget(hit, PointerHandler::Drag);
    pointers.push_back(p);
    PointerEventData e;
    e.PointerId = id;
    e.Position = e.PressPosition = pos;
    if (Object* d = p.drag.Get())
        Send(d, PointerHandler::PotentialDrag,
             [&](PointerHandler& h) { h.OnInitializePotentialDrag(e); });
    Send(press, PointerHandler::Down, [&](PointerHandler& h) { h.OnPointerDown(e); });
    RefreshLayouts();
}

void EventSystem::Up(int id, Vec2 pos) {
    Pointer* found = Find(id);
    if (!found) return;
    Pointer p = *found;
    // Removed before the handlers run, so IsHeld no longer counts this pointer inside OnPointerUp.
    std::erase_if(pointers, [id](const Pointer& q) { return q.id == id; });
    PointerEventData e;
    e.PointerId = id;
    e.Position = pos;
    e.PressPosition = p.pressPos;
    e.Dragging = p.dragging;
    Send(p.press.Get(), PointerHandler::Up, [&](PointerHandler& h) { h.OnPointerUp(e); });
    // A click needs the release over the same target as the press. Layouts are refreshed first
    // because OnPointerUp may have moved or hidden it. A drag clears eligibleForClick, so one lift
    // never sends both a click and OnEndDrag.
    if (p.eligibleForClick && p.click) {
        RefreshLayouts();
        Object* under = FindPointerTarget(HitObject(pos), PointerHandler::Click);
        if (under && under == p.click.Get())
            Send(under, PointerHandler::Click, [&](PointerHandler& h) { h.OnPointerClick(e); });
    }
    if (p.dragging)
        Send(p.drag.Get(), PointerHandler::Drag, [&](PointerHandler& h) { h.OnEndDrag(e); });
    RefreshLayouts();
}

void EventSystem::Move(Pointer& p, Vec2 pos) {
    Vec2 delta = pos - p.pos;
    p.pos = pos;
    if (!p.drag) return;
    PointerEventData e;
    e.PointerId = p.id;
    e.Position = pos;
    e.PressPosition = p.pressPos;
    e.Delta = delta;
    if (!p.dragging) {
        // At 2160 lines k is 2, so the default threshold of 10 becomes 20 pixels, measured
        // straight from the press position and not along the path.
        float k = Screen::Height > 0 ? static_cast<float>(Screen::Height) / 1080.0f : 1.0f;
        if (glm::length(pos - p.pressPos) < DragThreshold * k) return;
        p.dragging = true;
        p.eligibleForClick = false;
        e.Dragging = true;
        Ref<Object> drag = p.drag;
        Ref<Object> press = p.press;
        // When the press and drag targets are the same object, it keeps the press and hears
        // OnPointerUp at the real lift. Otherwise press is emptied first, so that Up cannot send
        // it a second time.
        if (press.Get() && press.Get() != drag.Get()) {
            p.press = Ref<Object>();
            Send(press.Get(), PointerHandler::Up, [&](PointerHandler& h) { h.OnPointerUp(e); });
        }
        Send(drag.Get(), PointerHandler::Drag, [&](PointerHandler& h) { h.OnBeginDrag(e); });
        return;
    }
    if (delta == Vec2(0.0f)) return;
    e.Dragging = true;
    Send(p.drag.Get(), PointerHandler::Drag, [&](PointerHandler& h) { h.OnDrag(e); });
}

void EventSystem::Process() {
    // Update and a direct call in the same frame handle the input only once.
    if (processedFrame == Time::FrameCount) return;
    processedFrame = Time::FrameCount;
    RefreshLayouts();
    for (const PointerEvent& ev : Input::PointerEvents()) {
        if (ev.down)
            Down(ev.id, ev.position);
        else
            Up(ev.id, ev.position);
    }
    for (const PointerEvent& now : Input::Pointers()) {
        // Index by id: a handler may have changed the list.
        for (size_t i = 0; i < pointers.size(); ++i)
            if (pointers[i].id == now.id && pointers[i].pos != now.position) {
                // Move gets a copy, as a handler may change the list and leave a reference
                // dangling. The copy is written back only if the pointer is still listed.
                Pointer copy = pointers[i];
                Move(copy, now.position);
                if (Pointer* p = Find(now.id)) *p = copy;
                break;
            }
    }
    // Worked out anew each time, so without a mouse nothing is hovered.
    hover = Ref<Object>();
    if (Input::MousePresent()) {
        Object* hit = HitObject(Input::MousePosition());
        hover = FindPointerTarget(hit, PointerHandler::Click | PointerHandler::Down);
        Vec2 wheel = Input::MouseScroll();
        if (wheel != Vec2(0.0f)) {
            PointerEventData e;
            e.PointerId = PointerEvent::MouseId;
            e.Position = Input::MousePosition();
            e.ScrollDelta = wheel;
            Send(FindPointerTarget(hit, PointerHandler::Scroll), PointerHandler::Scroll,
                 [&](PointerHandler& h) { h.OnScroll(e); });
        }
    }
}

bool EventSystem::IsHeld(const Object* o) const {
    for (const Pointer& p : pointers)
        if (o && p.press.Get() == o) return true;
    return false;
}

bool EventSystem::IsPressing(const Object* o) const {
    for (const Pointer& p : pointers) {
        if (!o || p.press.Get() != o) continue;
        // Tested at the pointer's latest position: sliding off the object makes this false and
        // sliding back makes it true again, while IsHeld stays true throughout.
        Object* under =
            FindPointerTarget(HitObject(p.pos), PointerHandler::Click | PointerHandler::Down);
        if (under == o) return true;
    }
    return false;
}

bool EventSystem::IsHovering(const Object* o) const {
    if (!o || hover.Get() != o) return false;
    // A mouse button held down on something else takes the highlight away.
    for (const Pointer& p : pointers)
        if (p.id == PointerEvent::MouseId && p.press.Get() != o) return false;
    return true;
}

}  // namespace tw
