#pragma once
// A floating score text: pops up with an overshoot, rises 80 units over its life, fades over
// the last 30 % and removes its own element. Bump raises it to make room for a newer one.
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
    void Bump(float dy) { start.y += dy; }
    void Update() override;
    float Age() const { return t; }

private:
    float t = 0;
    bool begun = false;
    RectTransform* rt = nullptr;
    Text* txt = nullptr;
    Outline* outline = nullptr;
    Color c, oc;
    Vec2 start{0.0f};
};

}  // namespace tw
