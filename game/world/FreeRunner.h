#pragma once
// Streams the free-mode course: chunks of apparatus are built ahead of the athlete and dropped
// far behind him, so the track never ends while only a bounded stretch of it exists.
#include <functional>
#include <optional>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Math.h"
#include "engine/scene/Ref.h"

namespace tw {

class Level;
class Object;

class FreeRunner : public Component {
public:
    struct Chunk {
        Ref<Object> T;
        float X0 = 0;
        float X1 = 0;
    };

    /// Where the first chunk begins: the park's ground ends there.
    static constexpr float StartX = 2;
    /// The built course reaches at least this far beyond the athlete.
    static constexpr float Ahead = 70;
    /// Chunks ending more than this far behind the athlete (and the checkpoint) go.
    static constexpr float Behind = 50;
    /// Growth per frame is capped: each chunk is a few dozen scene objects.
    static constexpr int MaxGrowPerFrame = 4;
    /// Chunks destroyed per frame at most; more left behind at once (a restart, a checkpoint
    /// catching up) leave play at once and are destroyed over the next frames.
    static constexpr int MaxKillPerFrame = 2;

    /// The current athlete's centre of mass; nothing when there is no athlete (the run flow
    /// supplies it: the world knows nothing of athletes).
    std::function<std::optional<Vec3>()> AthleteCom;

    int ChunkCount() const { return static_cast<int>(chunks.size()); }
    float FarthestX() const { return nextX; }
    /// The next chunk's number.
    int NextIndex() const { return index; }
    const std::vector<Chunk>& Chunks() const { return chunks; }
    /// Chunks out of play still waiting to be destroyed.
    int Dropping() const { return static_cast<int>(dropping.size()); }

    void Awake() override;
    void Update() override;

private:
    void Kill(const Chunk& c);
    /// Out of play now, destroyed in a later frame.
    void Retire(const Chunk& c);
    /// The athlete went back before the course: forget it and grow it again from chunk 0.
    void Restart();

    std::vector<Chunk> chunks;
    /// Old chunks out of play (inactive) whose destruction is spread over the next frames.
    std::vector<Chunk> dropping;
    Level* level = nullptr;
    float nextX = StartX;
    int index = 0;
};

}  // namespace tw
