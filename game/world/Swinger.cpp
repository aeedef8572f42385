/*
 * Swings a body round a pivot: Init stores the swing and puts the object in place, then each fixed
 * step computes the pose from the clock alone and hands it to the body.
 */
#include "game/world/Swinger.h"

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

void Swinger::Init(Vec3 pivotPos, float len, float ampDeg, float periodSec, float phaseRad) {
    rb = GetObject()->Get<RigidBody>();
    pivot = pivotPos;
    length = len;
    amplitude = ampDeg;
    period = std::max(periodSec, MinPeriod);
    phase = phaseRad;
    Place(0, true);
}

void Swinger::Place(double t, bool teleport) {
    float theta = amplitude * static_cast<float>(det::Sin(t * 2.0 * Pi / period + phase));
    float a = theta * Deg2Rad;
    // At length 2, theta 0 hangs the body 2 below the pivot and theta 90 puts it 2 to the +x side.
    Vec3 position = pivot + length * Vec3(det::Sin(a), -det::Cos(a), 0);
    Quat rotation = AngleAxis(theta, Vec3(0, 0, 1));  // stays in line with the pivot
    RigidBody* body = rb.Get();
    if (teleport || !body) {
        GetObject()->SetPositionAndRotation(position, rotation);
    } else {
        body->MovePosition(position);
        body->MoveRotation(rotation);
    }
}

void Swinger::FixedUpdate() {
    // Without a body nothing moves, though Place itself could set the object directly.
    if (rb.Get()) Place(Time::FixedTime, false);
}

}  // namespace tw
