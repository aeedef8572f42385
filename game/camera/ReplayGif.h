#pragma once
// Saves the replay as an animated GIF: 480×270 pictures at 25 per second of recorded game
// time, one picture taken per displayed frame, rendered offscreen from the main camera placed
// as the replay camera would frame the athlete, and encoded on the writer's worker thread.
// The on-screen frame is left exactly as it was (camera and figure are put back at once).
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
    /// Pictures the save will hold and those taken so far.
    int FramesTotal() const { return total; }
    int FramesTaken() const { return taken; }

    void Update() override;
    void LateUpdate() override;

private:
    /// Renders picture number `taken`; false when it cannot.
    bool Capture(std::string& error);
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
    int total = 0, taken = 0;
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
