/*
 * Copies vectors, quaternions and rigid transforms between the two libraries component by
 * component, with no change of axes or units.
 */
#pragma once
// Conversions between the engine's glm types and Bullet's (internal to engine/physics).
#include <LinearMath/btTransform.h>

#include "engine/scene/Math.h"

namespace tw::bt {

inline btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 ToVec3(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
// The glm constructor takes w first, Bullet's takes it last.
inline Quat ToQuat(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}
inline btTransform MakeTransform(Vec3 p, Quat q) {
    return btTransform(ToBt(q), ToBt(p));
}
inline Vec3 Origin(const btTransform& t) {
    return ToVec3(t.getOrigin());
}
// Extraction from Bullet's matrix can leave rounding error in the length.
inline Quat Rotation(const btTransform& t) {
    return glm::normalize(ToQuat(t.getRotation()));
}

}  // namespace tw::bt
