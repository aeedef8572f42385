#include "game/camera/ReplayGif.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/platform/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/camera/CameraFollow.h"

namespace tw {

ReplayGif::ReplayGif() = default;

ReplayGif::~ReplayGif() {
    DropReads();
}

float ReplayGif::Progress() const {
    if (!Busy() || total <= 0) return 1.0f;
    const int done = readBack + std::min(writer.FramesWritten(), readBack);
    return std::clamp(static_cast<float>(done) / static_cast<float>(2 * total), 0.0f, 1.0f);
}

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
    readBack = 0;
    captureSeconds = pictureSeconds = 0;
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

void ReplayGif::DropReads() {
    std::vector<uint8_t> unused;
    for (uint64_t ticket : reads) GraphicsDevice::Current().FinishRead(ticket, unused);
    reads.clear();
}

bool ReplayGif::TakeOldest(std::string& error) {
    std::vector<uint8_t> rgba;
    const bool ok = GraphicsDevice::Current().FinishRead(reads.front(), rgba);
    reads.pop_front();
    if (!ok) {
        error = "the picture could not be read back";
        return false;
    }
    writer.Add(std::move(rgba));
    ++readBack;
    return true;
}

bool ReplayGif::Collect(bool wait, std::string& error) {
    while (!reads.empty() && (wait || GraphicsDevice::Current().ReadReady(reads.front())))
        if (!TakeOldest(error)) return false;
    return true;
}

void ReplayGif::Fail(const std::string& error) {
    capturing = false;
    DropReads();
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

    // The copy is queued behind the drawing; the pixels are collected in a later frame.
    const uint64_t ticket = GraphicsDevice::Current().BeginRead(*frame);
    if (!ticket) {
        error = "the picture could not be read back";
        return false;
    }
    reads.push_back(ticket);
    ++taken;
    return true;
}

void ReplayGif::LateUpdate() {
    if (!capturing) return;
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t) {
        return std::chrono::duration<double>(Clock::now() - t).count();
    };
    const auto start = Clock::now();
    std::string error;
    // The pictures of earlier frames the device has finished; with every read-back open, the
    // oldest is waited for, so each frame still renders one. Once all are rendered the rest
    // have had a frame: they are taken as they are.
    if (!Collect(taken >= total, error) ||
        (static_cast<int>(reads.size()) >= MaxOpenReads && !TakeOldest(error))) {
        Fail(error);
        return;
    }
    // What the frame leaves for pictures: its length less the last frame's work without them.
    const double room = FrameTarget - std::max(0.0, Time::LastFrameWork - captureSeconds);
    for (int made = 0;
         taken < total && made < MaxPerFrame && static_cast<int>(reads.size()) < MaxOpenReads;
         ++made) {
        if (made > 0 && since(start) + pictureSeconds > room) break;
        const auto t = Clock::now();
        if (!Capture(error)) {
            Fail(error);
            return;
        }
        pictureSeconds = taken == 1 ? since(t) : 0.75 * pictureSeconds + 0.25 * since(t);
    }
    captureSeconds = since(start);
    if (taken >= total && reads.empty()) {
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
