/*
 * Moves a body on a sine about the spot its object held at Init, working each target out from the
 * fixed clock so that errors don't add up.
 */
#include "game/world/Mover.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/RigidBody.h"
#include "engine/platform/Time.h"
#include "engine/scene/DetMath.h"
#include "engine/scene/Object.h"

namespace tw {

namespace {
constexpr float MinPeriod = 0.1f;
}

void Mover::Init(Vec3 amplitude, float periodSec, float phaseRad) {
    rb = GetObject()->Get<RigidBody>();
    origin = GetObject()->Position();
    amp = amplitude;
    period = std::max(periodSec, MinPeriod);
    phase = phaseRad;
}

void Mover::FixedUpdate() {
    RigidBody* body = rb.Get();
    if (!body) return;
    double t = Time::FixedTime;
    // At period 4 and phase 0, t = 1 gives s = 1, the full amplitude.
    float s = static_cast<float>(det::Sin(t * 2.0 * Pi / period + phase));
    body->MovePosition(origin + amp * s);
}

}  // namespace tw
