// Pose targets, the joint springs and the athlete's view of the controls.
#include <cmath>

#include "engine/physics/HingeJoint.h"
#include "game/athlete/PlayerController.h"

namespace tw {

void PlayerController::SetPose(const Pose& p) {
    if (!neck) return;
    neck->Target = p.Neck;
    waist->Target = p.Waist;
    for (int s = 0; s < 2; ++s) {
        shoulder[s]->Target = p.Shoulder;
        elbow[s]->Target = p.Elbow;
        hip[s]->Target = s == 0 ? p.Hip + p.Split : p.Hip - p.Split;
        knee[s]->Target = p.Knee;
    }
}

void PlayerController::ApplyDrives(float) {
    const bool onBar = state == PlayerState::OnBar;
    for (const auto& d : drives) {
        // Hanging, the arms carry the whole body: sprung for a free arm they fold under it and
        // soak up the pump, so a swing never goes over the top.
        const bool arm = d.get() == shoulder[0] || d.get() == shoulder[1] || d.get() == elbow[0] ||
                         d.get() == elbow[1];
        float w = d->Freq * strength * (onBar && arm ? BarArmStrength : 1.0f);
        float k = d->Inertia * w * w * SpringScale;
        // A held pose costs no joint writes.
        if (std::fabs(k - d->LastK) < 0.01f && std::fabs(d->Target - d->LastTarget) < 0.01f)
            continue;
        d->LastK = k;
        d->LastTarget = d->Target;
        d->Joint->SetSpring({k, 2.0f * d->Inertia * w * SpringScale, d->Target});
    }
}

bool PlayerController::Held(Ctl c) const {
    if (Locked || !Controls) return false;
    return Controls->Get(c);
}

bool PlayerController::Pressed(Ctl c) {
    if (!Controls) return false;
    int i = InputState::Index(c);
    int32_t now = Controls->Presses[i];
    bool changed = now != seen[i];
    seen[i] = now;
    return changed && !Locked;
}

}  // namespace tw
