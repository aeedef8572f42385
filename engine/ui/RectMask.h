#pragma once
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace tw {

/// Clips the element's children to its rectangle (a scissor on screen).
class RectMask : public Component {
public:
    void Awake() override {
        rt = RectTransform::Of(GetObject());
        rt->mask = this;
    }
    void OnDestroy() override {
        if (rt && !rt->IsDestroying() && rt->mask == this) rt->mask = nullptr;
    }

private:
    RectTransform* rt = nullptr;
};

}  // namespace tw
