#pragma once
// A floating score text: pops up with an overshoot, rises 80 units over its life, fades over
// the last 30 % and removes its own element. Its lift raises it above its own rise to make
// room (the interface stacks the popups of one moment so that none covers another).
#include <algorithm>
#include "engine/scene/Component.h"

#include "engine/scene/Math.h"

namespace tw {

class MeshEffect;
class Outline;
class RectTransform;
class Text;

class PopupFx : public Component {
public:
    float Life = 1.5f;

    /// Captures the label and its outline; call once after both exist.
    void Begin();
    void Bump(float dy) { SetLift(lift + dy); }
    /// Units above its own rise; moves it at once.
    void SetLift(float dy);
    float Lift() const { return lift; }
    void Update() override;
    float Age() const { return t; }
    /// How far it has risen by itself so far.
    float Rise() const { return Life > 0 ? 80 * std::min(t / Life, 1.0f) : 80; }

private:
    float t = 0;
    bool begun = false;
    RectTransform* rt = nullptr;
    Text* txt = nullptr;
    Outline* outline = nullptr;
    Color c, oc;
    Vec2 start{0.0f};
    float lift = 0;
};

}  // namespace tw
