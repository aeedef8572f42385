#include "game/camera/ReplayGif.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/camera/CameraFollow.h"

namespace tw {

ReplayGif::ReplayGif() = default;
ReplayGif::~ReplayGif() = default;

bool ReplayGif::Save(Replay& r, Replay::Figure* f, const std::string& path, Done cb,
                     std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (Busy()) return fail("a replay is already being saved");
    if (!f || !r.CanPlay()) return fail("there is no replay to save");
    if (GraphicsDevice::Current().IsNull() || !Camera::Main())
        return fail("nothing can be rendered here");
    if (!writer.Begin(path, Width, Height, 100 / Fps, error)) return false;

    replay = &r;
    if (!clip) clip = std::make_unique<Replay>();
    clip->CopySamples(r);
    figure = f;
    done = std::move(cb);
    start = r.At(0).T;
    // Pictures of 1/25 s each from the oldest sample until the newest is covered: the six
    // seconds kept (just under six, as the samples fall) make 150.
    total = std::max(1, static_cast<int>(std::ceil(r.Duration() * Fps - 1e-3f)));
    taken = 0;
    angle = r.Angle;
    camVel = Vec3(0.0f);
    focus = Vec3(0.0f);
    capturing = true;
    if (!pipeline) {
        pipeline = std::make_unique<RenderPipeline>();
        pipeline->DrawOverlay = false;  // the world alone, no interface on top
        pipeline->ShadowMapSize = 1024;
    }
    if (!frame) frame = RenderTexture::Create(Width, Height, 24);
    return true;
}

void ReplayGif::Fail(const std::string& error) {
    capturing = false;
    writer.Abort();
    // The writer's own result is replaced: the export stopped short.
    GifWriter::Result res = writer.Wait();
    res.Ok = false;
    res.Error = error;
    Done cb = std::move(done);
    done = nullptr;
    if (cb) cb(res);
}

bool ReplayGif::Capture(std::string& error) {
    Camera* cam = Camera::Main();
    const int n = figure ? figure->BoneCount() : 0;
    if (n == 0 || !cam) {
        error = "the replay went away while saving";
        return false;
    }
    pos.resize(n);
    rot.resize(n);
    present.resize(n);
    wasShown.assign(n, 0);
    bool trail = false;
    const double t = start + static_cast<double>(taken) / Fps;
    if (!clip->PoseAt(t, n, pos.data(), rot.data(), focus, trail, present.data())) {
        error = "the replay went away while saving";
        return false;
    }
    for (int i = 0; i < n; ++i) {
        Object* o = figure->BoneVis(i);
        if (!o) continue;
        if (present[i]) {
            o->SetPositionAndRotation(pos[i], rot[i]);
        } else if (o->ActiveSelf()) {
            o->SetActive(false);
            wasShown[i] = 1;
        }
    }

    if (taken == 0) {
        // The first picture starts framed, then the camera follows as the replay's does.
        CameraFollow::ReplayCut(camPos, camRot, camFov, focus, angle);
    } else {
        CameraFollow::ReplayStep(camPos, camRot, camFov, camVel, focus, angle, 1.0f / Fps);
    }

    Object* co = cam->GetObject();
    const Vec3 keepPos = co->Position();
    const Quat keepRot = co->Rotation();
    const float keepFov = cam->FieldOfView;
    co->SetPositionAndRotation(camPos, camRot);
    cam->FieldOfView = camFov;
    // The ribbons belong to the screen's moment, not to this picture's.
    figure->HideTrails(true);
    pipeline->Render(*GetObject()->GetScene(), *frame);
    figure->HideTrails(false);
    for (int i = 0; i < n; ++i)
        if (Object* o = wasShown[i] ? figure->BoneVis(i) : nullptr) o->SetActive(true);
    co->SetPositionAndRotation(keepPos, keepRot);
    cam->FieldOfView = keepFov;
    // The replay on screen shows its own moment again; a live figure follows its bodies
    // again in its own late update.
    if (Replay* r = replay.Get(); r && r->Playing()) r->Refresh();

    std::vector<uint8_t> rgba;
    if (!frame->ReadPixels(rgba)) {
        error = "the picture could not be read back";
        return false;
    }
    writer.Add(std::move(rgba));
    ++taken;
    return true;
}

void ReplayGif::LateUpdate() {
    if (!capturing) return;
    std::string error;
    if (!Capture(error)) {
        Fail(error);
        return;
    }
    if (taken >= total) {
        capturing = false;
        writer.End();
    }
}

void ReplayGif::Update() {
    GifWriter::Result res;
    if (capturing || !writer.Poll(res)) return;
    Done cb = std::move(done);
    done = nullptr;
    if (cb) cb(res);
}

}  // namespace tw
