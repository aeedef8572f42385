/*
 * Derives both alpha and scale from one progress value, which each enable resets and Update
 * advances to 1.
 */
#include "game/ui/PanelIn.h"

#include <algorithm>

#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "engine/ui/CanvasGroup.h"

namespace tw {

void PanelIn::OnEnable() {
    cg = GetObject()->Get<CanvasGroup>();
    if (!cg) cg = GetObject()->Add<CanvasGroup>();
    t = 0;
    Apply();
}

void PanelIn::Update() {
    if (t >= 1) return;
    t = std::min(1.0f, t + 6 * Time::UnscaledDeltaTime);
    Apply();
}

void PanelIn::Apply() {
    // Quadratic ease-out: t = 0.5 gives e = 0.75, so scale 0.985.
    float e = 1 - (1 - t) * (1 - t);
    if (cg) cg->Alpha = e;
    float s = 0.94f + 0.06f * Clamp01(e);
    GetObject()->SetLocalScale(Vec3(s, s, 1));
}

}  // namespace tw
