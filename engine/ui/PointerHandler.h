#pragma once
// What an interface component implements to hear about pointers (mouse or fingers). The
// event system sends each event to the nearest element, from the one hit upward, that has a
// component handling it, and there to every such component that is active and enabled.
#include "engine/scene/Math.h"

namespace tw {

class Object;

struct PointerEventData {
    /// Finger id, or PointerEvent::MouseId for the mouse.
    int PointerId = -1;
    /// Screen pixels, origin bottom-left.
    Vec2 Position{0.0f};
    Vec2 PressPosition{0.0f};
    /// Movement since the previous drag event.
    Vec2 Delta{0.0f};
    /// Wheel movement (scroll events).
    Vec2 ScrollDelta{0.0f};
    bool Dragging = false;
};

class PointerHandler {
public:
    enum : unsigned {
        Down = 1u << 0,
        Up = 1u << 1,
        Click = 1u << 2,
        PotentialDrag = 1u << 3,
        Drag = 1u << 4,  // begin, drag and end
        Scroll = 1u << 5,
    };
    virtual ~PointerHandler() = default;
    /// Which of the events above this component takes.
    virtual unsigned PointerEvents() const = 0;

    virtual void OnPointerDown(const PointerEventData&) {}
    /// Goes to the element the pointer went down on, wherever the pointer is now.
    virtual void OnPointerUp(const PointerEventData&) {}
    /// Released over the element it went down on, without a drag in between.
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnInitializePotentialDrag(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
    virtual void OnScroll(const PointerEventData&) {}
};

}  // namespace tw
