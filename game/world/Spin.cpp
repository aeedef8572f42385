/*
 * Scales each turn by the frame time, keeping the rate independent of frame rate.
 */
#include "game/world/Spin.h"

#include "engine/platform/Time.h"
#include "engine/scene/Object.h"

namespace tw {

void Spin::Update() {
    GetObject()->Rotate(Speed * Time::DeltaTime);
}

}  // namespace tw
