#pragma once
// Saves the replay as an animated GIF: 480×270 pictures at 25 per second of recorded game
// time, rendered offscreen from the main camera placed as the replay camera would frame the
// athlete, and encoded on the writer's worker thread. Each displayed frame renders one
// picture, or a few while the frame has time; their read-backs are collected a frame later,
// so the frame never waits for the device to finish drawing them. The on-screen frame is
// left exactly as it was (camera and figure are put back at once).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/GifWriter.h"
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"
#include "engine/scene/Ref.h"
#include "game/camera/Replay.h"

namespace tw {

class RenderPipeline;
class RenderTexture;

class ReplayGif : public Component {
public:
    static constexpr int Width = 480;
    static constexpr int Height = 270;
    static constexpr int Fps = 25;
    /// Pictures rendered in one displayed frame at most, and read-backs left open at once.
    static constexpr int MaxPerFrame = 3;
    static constexpr int MaxOpenReads = 3;

    using Done = std::function<void(const GifWriter::Result&)>;

    ReplayGif();
    ~ReplayGif() override;

    /// Starts saving everything the replay holds (the last six seconds), posing figure, seen
    /// from the replay's current angle. done is called on the main thread once the file is
    /// written or has failed. False (with a reason) when the replay is too short, a save is
    /// running, nothing can be rendered, or the file cannot be made; done is not called then.
    bool Save(Replay& replay, Replay::Figure* figure, const std::string& path, Done done,
              std::string* error = nullptr);
    bool Busy() const { return capturing || writer.Busy(); }
    /// Pictures the save will hold, those rendered so far and those read back from them.
    int FramesTotal() const { return total; }
    int FramesTaken() const { return taken; }
    int FramesReadBack() const { return readBack; }
    /// How far the running save is, 0..1: the pictures read back make its first half, the
    /// encoder's work on them the second. 1 when none runs.
    float Progress() const;
    /// Seconds a displayed frame may last: after its first picture, a frame renders more
    /// while the last frame's own work, this frame's pictures and one more fit in it. 0 keeps
    /// to one picture a frame.
    double FrameTarget = 1.0 / 60.0;

    void Update() override;
    void LateUpdate() override;

private:
    /// Renders picture number `taken` and begins its read-back; false when it cannot.
    bool Capture(std::string& error);
    /// Hands the read-back pictures to the writer, oldest first: those the device has ready,
    /// or all (waiting for them) when wait.
    bool Collect(bool wait, std::string& error);
    /// The oldest open read-back, waited for if need be, to the writer.
    bool TakeOldest(std::string& error);
    void DropReads();
    void Fail(const std::string& error);

    /// The screen's replay, posed again after each picture while it plays.
    Ref<Replay> replay;
    /// The samples being saved, copied at the start: play going on meanwhile changes nothing.
    std::unique_ptr<Replay> clip;
    Replay::Figure* figure = nullptr;
    Done done;
    GifWriter writer;
    std::unique_ptr<RenderPipeline> pipeline;
    std::shared_ptr<RenderTexture> frame;
    bool capturing = false;
    int total = 0, taken = 0, readBack = 0;
    /// The device's tickets of the pictures rendered and not yet read back, oldest first.
    std::deque<uint64_t> reads;
    /// Wall-clock seconds of the last frame's capture, and of one picture (a running mean).
    double captureSeconds = 0, pictureSeconds = 0;
    double start = 0;
    int angle = 0;
    // The export's own camera framing, stepped at the picture rate.
    Vec3 camPos{0.0f}, camVel{0.0f};
    Quat camRot{1, 0, 0, 0};
    float camFov = 40.0f;
    // The picture's pose; bones recorded absent are hidden for it (wasShown to undo that).
    Vec3 focus{0.0f};
    std::vector<Vec3> pos;
    std::vector<Quat> rot;
    std::vector<uint8_t> present, wasShown;
};

}  // namespace tw
