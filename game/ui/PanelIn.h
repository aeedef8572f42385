#pragma once
// Fades and grows a dialog in each time it is shown (1/6 s, eased out).
#include "engine/scene/Component.h"

namespace tw {

class CanvasGroup;

class PanelIn : public Component {
public:
    void OnEnable() override;
    void Update() override;
    float Progress() const { return t; }

private:
    void Apply();
    CanvasGroup* cg = nullptr;
    float t = 0;
};

}  // namespace tw
