#pragma once
// One alpha over an element and all its children (fades whole panels), and whether the
// subtree takes pointer hits and input at all.
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace tw {

class CanvasGroup : public Component {
public:
    float Alpha = 1;
    /// Buttons below do not react (they show their disabled look).
    bool Interactable = true;
    /// Pointer hits pass through the whole subtree.
    bool BlocksRaycasts = true;

    void Awake() override {
        rt = RectTransform::Of(GetObject());
        rt->group = this;
    }
    void OnDestroy() override {
        if (rt && !rt->IsDestroying() && rt->group == this) rt->group = nullptr;
    }

private:
    RectTransform* rt = nullptr;
};

}  // namespace tw
