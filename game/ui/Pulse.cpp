/*
 * Computes the scale afresh from real time on each update, so no phase is stored.
 */
#include "game/ui/Pulse.h"

#include <cmath>

#include "engine/platform/Time.h"
#include "engine/scene/Object.h"

namespace tw {

void Pulse::Update() {
    float s = 1 + Amount * static_cast<float>(std::sin(Speed * Time::RealTime));
    GetObject()->SetLocalScale(Vec3(s, s, 1));
}

}  // namespace tw
