/*
 * Fixes a game-time deadline at construction. NaN or negative spans count as zero, since a NaN
 * deadline would never be reached.
 */
#include "engine/scene/DestroyAfter.h"

#include <cmath>

#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

namespace tw {

DestroyAfter::DestroyAfter(float seconds)
    : deadline(Time::GameTime + (std::isnan(seconds) || seconds < 0 ? 0.0f : seconds)) {}

void DestroyAfter::Update() {
    if (Time::GameTime >= deadline) GetObject()->GetScene()->Destroy(GetObject());
}

}  // namespace tw
