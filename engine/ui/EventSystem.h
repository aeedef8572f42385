#pragma once
// Routes pointers to interface elements, once per frame. Every pointer (the mouse, each
// finger) is given to the topmost element under it that takes pointer hits when it goes down
// and keeps that element until it lifts, wherever it moves; an element that takes no hits
// lets the pointer through to what is below, one that does (a full-screen dimmer) stops it
// even when nothing on it reacts. A pointer that moves past the drag threshold over
// something draggable (a scroll view) becomes a drag: the element it went down on hears it
// lift at once and gets no click.
//
// The keyboard is not touched: keys keep working beside the on-screen controls.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/PointerHandler.h"

namespace tw {

class Graphic;
class Object;

class EventSystem : public Component {
public:
    /// Pixels a pointer must move before it drags (at 1080 lines; scaled with the screen).
    float DragThreshold = 10;

    static EventSystem* Current() { return current; }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    /// Processes this frame's pointer input now (Update does it once per frame).
    void Process();

    /// The topmost graphic taking pointer hits at a screen point, over all canvases.
    static Graphic* RaycastTop(Vec2 screen);
    /// Whether some pointer went down on o (or a child of it) and is still down over it.
    bool IsPressing(const Object* o) const;
    /// Whether some pointer is down that went down on o.
    bool IsHeld(const Object* o) const;
    /// Whether the mouse is over o without a button down elsewhere.
    bool IsHovering(const Object* o) const;
    /// Number of pointers currently down.
    int PointerCount() const { return static_cast<int>(pointers.size()); }

private:
    struct Pointer {
        int id;
        Ref<Object> press;  // got the down event
        Ref<Object> click;  // would take the click
        Ref<Object> drag;   // would take a drag
        Vec2 pressPos, pos;
        bool dragging = false;
        bool eligibleForClick = true;
    };
    void Down(int id, Vec2 pos);
    void Up(int id, Vec2 pos);
    void Move(Pointer& p, Vec2 pos);
    Pointer* Find(int id);

    static inline EventSystem* current = nullptr;
    std::vector<Pointer> pointers;
    Ref<Object> hover;
    int64_t processedFrame = -1;
};

/// The nearest of o and its ancestors with an active component handling the event kind.
Object* FindPointerTarget(Object* o, unsigned kind);

}  // namespace tw
