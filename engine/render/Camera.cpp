/*
 * Keeps the enabled cameras in a shared list, picks the main one from it, and converts points
 * between world, viewport and pixels. The projection and these conversions use the last size given
 * to SetPixelSize, so a new image size must be set before them.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/EnabledList.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

namespace tw {

const std::vector<Camera*>& Camera::All() {
    return EnabledList<Camera>::All();
}

void Camera::OnEnable() {
    EnabledList<Camera>::Add(this, slot);
}

void Camera::OnDisable() {
    EnabledList<Camera>::Remove(slot, [](Camera* c) -> int& { return c->slot; });
}

Camera* Camera::Main() {
    Scene* scene = Scene::Current();
    Camera* best = nullptr;
    for (Camera* c : All()) {
        Object* o = c->GetObject();
        if (o->tag != MainTag || (scene && o->GetScene() != scene)) continue;
        // The lowest depth wins, and the strict comparison keeps the earlier camera on a tie: of
        // depths 0, -1, -1 the second is chosen.
        if (!best || c->Depth < best->Depth) best = c;
    }
    return best;
}

void Camera::SetPixelSize(int w, int h) {
    // At least 1, so Aspect never divides by zero.
    pixelWidth = std::max(w, 1);
    pixelHeight = std::max(h, 1);
}

Mat4 Camera::WorldToCameraMatrix() const {
    const Object* o = GetObject();
    Mat4 world = glm::translate(Mat4(1.0f), o->Position()) * glm::mat4_cast(o->Rotation());
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix() const {
    float n = std::max(NearClipPlane, 1e-4f);
    float f = std::max(FarClipPlane, n * 1.001f);
    return glm::perspective(FieldOfView * Deg2Rad, Aspect(), n, f);
}

Vec3 Camera::WorldToViewportPoint(Vec3 p) const {
    Vec4 eye = WorldToCameraMatrix() * Vec4(p, 1.0f);
    Vec4 clip = ProjectionMatrix() * eye;
    // A point in the camera's own plane has w = 0, which would divide by zero.
    float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -eye.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 p) const {
    Vec3 v = WorldToViewportPoint(p);
    return {v.x * static_cast<float>(pixelWidth), v.y * static_cast<float>(pixelHeight), v.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
    float t = std::tan(FieldOfView * Deg2Rad * 0.5f);
    // With a 90 degree field of view and aspect 2, (1, 0.5, 10) becomes local (20, 0, 10).
    Vec3 local((v.x * 2 - 1) * t * Aspect() * v.z, (v.y * 2 - 1) * t * v.z, v.z);
    return GetObject()->Position() + GetObject()->Rotation() * local;
}

}  // namespace tw
