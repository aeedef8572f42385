#pragma once
// Moving through an interface without a pointer: the arrows or a pad's d-pad and left stick
// move a selection between buttons, Enter or the pad's A clicks the selected one (the same
// click a pointer gives). Only the buttons of the topmost open scope take part: scopes are
// elements listed lowest first (screens, then the overlays over them); the last one active
// in the hierarchy is the open scope, and with none open nothing is selected or read, so keys
// that steer something else are left alone.
//
// A direction picks the nearest interactable button whose screen centre lies that way. The
// selection is shown by a ring element moved and sized over it each frame; pointer use hides
// the ring and the next key or pad press shows it again (that press only shows it, Enter
// too). Each press is one step, however many arrive within a frame. A
// selection inside a scroll view scrolls it into view. When a scope opens, or the selection
// goes away (rebuilt lists), its Primary button is selected; a rebuilt button of the same
// name in the same scope keeps the selection, and a scope left open under an overlay gets
// back the selection it had when the overlay closes.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Math.h"
#include "engine/scene/Ref.h"
#include "engine/ui/RectTransform.h"

namespace tw {

class Button;

class Navigator : public Component {
public:
    enum class Dir { Left, Right, Up, Down };

    /// Elements whose buttons are navigated together, lowest first.
    std::vector<Ref<RectTransform>> Scopes;
    /// The button selected when a scope opens; null (or no function) takes the scope's first.
    std::function<Button*(RectTransform* scope)> Primary;
    /// Moved and sized over the selection; kept as its parent's last child so it draws above.
    /// It must take no pointer hits.
    Ref<RectTransform> Ring;
    /// Reference units the ring stands out around the selection.
    float RingPadding = 10;

    static Navigator* Current() { return current; }

    void Awake() override;
    void OnDestroy() override;
    /// Disabled, it reads nothing and hides the ring; enabled again, it starts afresh.
    void OnDisable() override;
    void LateUpdate() override;

    /// The open scope (last active listed one), or null.
    RectTransform* Scope() const;
    /// The navigable, interactable, active buttons of the open scope, in hierarchy order.
    std::vector<Button*> Navigable() const;
    Button* Selected() const { return selected.Get(); }
    /// Selects b (a navigable button) and scrolls it into view; false when b is not navigable.
    bool Select(Button* b);
    /// Moves the selection the way d; false when nothing lies that way.
    bool Move(Dir d);
    /// Clicks the selection as a pointer would; false when nothing was selected.
    bool Submit();
    bool RingShown() const { return ringShown; }
    void ShowRing(bool on) { ringShown = on; }

    /// The nearest of candidates from `from` the way d (screen centres, pixels), or null.
    /// Off-axis distance weighs more than distance along d.
    static Button* Pick(const std::vector<Button*>& candidates, const Button* from, Dir d);

private:
    void ReadInput();
    /// One key or pad press: a click, or a move the way given.
    void Step(bool click, Dir way);
    void Refresh();
    void PlaceRing();
    void ScrollIntoView(Button* b);

    static inline Navigator* current = nullptr;
    Ref<Button> selected;
    Ref<RectTransform> scope;
    /// Per scope: open in the last frame, and the selection it had when it was the top one.
    std::vector<bool> wasOpen;
    std::vector<Ref<Button>> kept;
    std::string selectedName;
    bool ringShown = false;
    /// The ring was hidden by pointer use and no key has shown it since.
    bool pointerHid = false;
    bool scrollPending = false;
    Vec2 lastMouse{-1.0f};
};

}  // namespace tw
