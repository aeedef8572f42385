/*
 * Runs a pop-in from one clock: Play resets it and hides the star, Update turns the time past the
 * delay into a scale, and Show ends it.
 */
#include "game/ui/StarPop.h"

#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "game/fx/Sfx.h"

namespace tw {

namespace {
void SetScale(Object* o, float s) {
    o->SetLocalScale(Vec3(s, s, 1));
}
}  // namespace

void StarPop::Play(float delaySec, int idx) {
    index = idx;
    delay = delaySec;
    t = 0;
    playing = true;
    dinged = false;
    SetScale(GetObject(), 0);
}

void StarPop::Show() {
    playing = false;
    SetScale(GetObject(), 1);
}

void StarPop::Update() {
    if (!playing) return;
    t += Time::UnscaledDeltaTime;
    float a = (t - delay) / 0.35f;
    if (a < 0) {
        SetScale(GetObject(), 0);
        return;
    }
    // One ding per Play, on the first frame past the delay; index 2 passes 1.24.
    if (!dinged) {
        dinged = true;
        if (Sfx::I) Sfx::I->Ding(1 + 0.12f * static_cast<float>(index));
    }
    // Peaks at 1.3 when a = 0.6 and is back to 1 at a = 1.
    float s = a < 0.6f ? 1.3f * Clamp01(a / 0.6f) : 1.3f - 0.3f * Clamp01((a - 0.6f) / 0.4f);
    SetScale(GetObject(), s);
    if (a >= 1) Show();
}

}  // namespace tw
