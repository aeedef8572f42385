/*
 * Animates a text from the position and colours that Begin captures; each Update recomputes scale,
 * height and alpha from the age, so nothing accumulates but the time.
 */
#include "game/ui/PopupFx.h"

#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace tw {

void PopupFx::Begin() {
    Object* o = GetObject();
    rt = RectTransform::Of(o);
    txt = o->Get<Text>();
    outline = o->Get<Outline>();
    if (txt) c = txt->GetColor();
    if (outline) oc = outline->EffectColor();
    start = rt->AnchoredPosition;
    o->SetLocalScale(Vec3(0.4f, 0.4f, 1));
    begun = true;
}

void PopupFx::SetLift(float dy) {
    lift = dy;
    // Before Begin there is no rt: the lift is only stored, and Update adds it later.
    if (rt) rt->AnchoredPosition = {start.x, start.y + lift + Rise()};
}

void PopupFx::Update() {
    if (!begun) return;
    t += Time::UnscaledDeltaTime;
    float a = Life > 0 ? t / Life : 1;
    // The scale is 0.4 at the start, 1.15 at a tenth of the life and 1 from a fifth on.
    float s =
        a < 0.1f ? 0.4f + 0.75f * Clamp01(a / 0.1f) : 1.15f - 0.15f * Clamp01((a - 0.1f) / 0.1f);
    GetObject()->SetLocalScale(Vec3(s, s, 1));
    rt->AnchoredPosition = {start.x, start.y + lift + Rise()};
    float alpha = a < 0.7f ? 1 : 1 - Clamp01((a - 0.7f) / 0.3f);
    if (txt) txt->SetColor({c.r, c.g, c.b, alpha});
    if (outline) outline->SetEffectColor({oc.r, oc.g, oc.b, oc.a * alpha});
    if (t >= Life) GetObject()->GetScene()->Destroy(GetObject());
}

}  // namespace tw
