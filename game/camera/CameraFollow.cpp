#include "game/camera/CameraFollow.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "game/camera/Replay.h"

namespace tw {

const Quat CameraFollow::NormalRot = Euler(4.0f, 0.0f, 0.0f);

namespace {
bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

void CameraFollow::Shake(float amount) {
    if (std::isfinite(amount)) shake = std::max(shake, amount);
}

void CameraFollow::Kick(float amount) {
    if (std::isfinite(amount)) kick = std::max(kick, amount);
}

void CameraFollow::Snap() {
    GetObject()->SetPosition(Desired());
    vel = Vec3(0.0f);
}

Vec3 CameraFollow::Desired() const {
    const Vec3 here = GetObject()->Position();
    if (!ReadTarget) return here;
    const Target t = ReadTarget();
    if (!t.HasLevel) return here;

    const Vec3 s = t.Spawn;
    Vec3 d;
    if (MenuMode) {
        // The demo athlete's height nudges the menu framing a little.
        float lift = t.HasAthlete ? 0.25f * (t.ViewPos.y - s.y) : 0.0f;
        d = Vec3(s.x - 3.8f, s.y + 3.0f + lift, -12.5f);
    } else if (!t.HasAthlete) {
        d = Vec3(s.x, s.y + 2.0f, -13.0f);
    } else {
        const Vec3 p = t.ViewPos, v = t.ComVelocity;
        // Look further ahead when running forward than when drifting back; back off at speed.
        float lookAhead = Clamp(0.35f * v.x, -2.5f, 3.0f);
        float pullBack = Clamp(0.25f * glm::length(v), 0.0f, 6.0f);
        d = Vec3(p.x + lookAhead + 1.2f, p.y + 1.1f, -(12.0f + pullBack));
    }
    // A broken target (a body gone NaN) would otherwise leave the camera lost for good.
    return Finite(d) ? d : here;
}

void CameraFollow::LateUpdate() {
    const float dt = Time::UnscaledDeltaTime;
    const bool replay = ReplayMode && ReplaySource;
    if (replay)
        FollowReplay(*ReplaySource.Get(), dt);
    else
        FollowPlay(dt);
    inReplay = replay;
}

void CameraFollow::ReplayCut(Vec3& pos, Quat& rot, float& fov, Vec3 focus, int angle) {
    const Vec3 at = focus + ReplayOffsets[((angle % 4) + 4) % 4];
    if (!Finite(at)) return;
    pos = at;
    rot = LookRotation(glm::normalize(focus - at), Vec3(0, 1, 0));
    fov = ReplayFov;
}

void CameraFollow::ReplayStep(Vec3& pos, Quat& rot, float& fov, Vec3& vel, Vec3 focus, int angle,
                              float dt) {
    const Vec3 target = focus + ReplayOffsets[((angle % 4) + 4) % 4];
    const Vec3 next = SmoothDamp(pos, target, vel, ReplaySmoothTime, dt);
    // A broken focus holds the camera still; the velocity it broke must not outlive it and
    // throw the next framing (the run's, after the replay) off too.
    if (Finite(next) && Finite(vel))
        pos = next;
    else
        vel = Vec3(0.0f);
    const Vec3 look = focus - pos;
    if (glm::dot(look, look) > 1e-8f)
        rot = Slerp(rot, LookRotation(glm::normalize(look), Vec3(0, 1, 0)),
                    1.0f - std::exp(-8.0f * dt));
    fov += Clamp01(1.0f - std::exp(-4.0f * dt)) * (ReplayFov - fov);
}

void CameraFollow::FollowReplay(const Replay& r, float dt) {
    Object* o = GetObject();
    Vec3 pos = o->Position();
    Quat rot = o->Rotation();
    Camera* c = Cam();
    float fov = c ? c->FieldOfView : BaseFov;
    if (!inReplay || r.Loops() != replayLoop) {
        // Each loop opens framed: gliding in from the play view or from the last loop's end
        // would show a far, wide picture first.
        ReplayCut(pos, rot, fov, r.Focus(), r.Angle);
        vel = Vec3(0.0f);
        replayLoop = r.Loops();
    } else {
        ReplayStep(pos, rot, fov, vel, r.Focus(), r.Angle, dt);
    }
    if (!Finite(pos)) return;
    o->SetPositionAndRotation(pos, rot);
    if (c) c->FieldOfView = fov;
}

void CameraFollow::FollowPlay(float dt) {
    Object* o = GetObject();
    o->SetRotation(Slerp(o->Rotation(), NormalRot, 1.0f - std::exp(-10.0f * dt)));

    Vec3 pos = SmoothDamp(o->Position(), Desired(), vel, SmoothTime, dt);
    if (shake > 0.001f) {
        // The offset stays in the position, so the next frame smooths back from it.
        Vec2 u = RandomInCircle();
        pos += Vec3(u.x * shake, u.y * shake, 0.0f);
        shake = MoveTowards(shake, 0.0f, ShakeDecay * dt);
    }
    o->SetPosition(pos);

    kick = MoveTowards(kick, 0.0f, KickDecay * dt);
    if (Camera* c = Cam()) c->FieldOfView = BaseFov + kick;
}

Camera* CameraFollow::Cam() {
    // Looked up late so the camera may be added before or after this component.
    if (!cam) cam = Get<Camera>();
    return cam.Get();
}

Vec2 CameraFollow::RandomInCircle() {
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (;;) {
        Vec2 u(d(rng), d(rng));
        if (glm::dot(u, u) <= 1.0f) return u;
    }
}

}  // namespace tw
