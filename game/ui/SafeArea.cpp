/*
 * Turns the safe rectangle into fractional anchors with zero offsets, redone when the rectangle
 * changes.
 */
#include "game/ui/SafeArea.h"

#include "engine/ui/RectTransform.h"

namespace tw {

void SafeArea::Awake() {
    rt = RectTransform::Of(GetObject());
    Apply();
}

void SafeArea::Update() {
    if (!(Screen::SafeArea() == last)) Apply();
}

void SafeArea::Apply() {
    last = Screen::SafeArea();
    float w = static_cast<float>(Screen::Width), h = static_cast<float>(Screen::Height);
    if (w <= 0 || h <= 0 || !rt) return;
    // On a screen 1000 wide, X 50 and Width 900 give anchors 0.05 and 0.95.
    rt->AnchorMin = {last.X / w, last.Y / h};
    rt->AnchorMax = {(last.X + last.Width) / w, (last.Y + last.Height) / h};
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
}

}  // namespace tw
