#pragma once
// Keeps the interface root inside the device's safe area (notches, rounded corners), checked
// every frame so that a rotation moves it at once.
#include "engine/platform/Screen.h"
#include "engine/scene/Component.h"

namespace tw {

class RectTransform;

class SafeArea : public Component {
public:
    void Awake() override;
    void Update() override;
    const SafeRect& Last() const { return last; }

private:
    void Apply();
    RectTransform* rt = nullptr;
    SafeRect last{-1, -1, -1, -1};
};

}  // namespace tw
