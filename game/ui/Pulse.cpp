/*
 * Sets the element's scale each frame from a sine of real time.
 */
#include "game/ui/Pulse.h"

#include <cmath>

#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "game/ui/ButtonFx.h"

namespace tw {

Vec3 Pulse::Swing() const {
    // With Amount 0.04 the scale runs from 0.96 to 1.04.
    float s = 1 + Amount * static_cast<float>(std::sin(Speed * Time::RealTime));
    return Vec3(s, s, 1);
}

void Pulse::Update() {
    const ButtonFx* fx = Get<ButtonFx>();
    GetObject()->SetLocalScale(fx ? Swing() * fx->Press() : Swing());
}

}  // namespace tw
