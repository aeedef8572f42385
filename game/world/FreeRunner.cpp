#include "game/world/FreeRunner.h"

#include <algorithm>
#include <string>

#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/world/Level.h"
#include "game/world/LevelBuilder.h"

namespace tw {

void FreeRunner::Awake() {
    level = Get<Level>();
}

void FreeRunner::Kill(const Chunk& c) {
    if (Object* o = c.T.Get(); o && !o->IsDestroying()) {
        o->SetActive(false);
        o->GetScene()->Destroy(o);
    }
}

void FreeRunner::Retire(const Chunk& c) {
    if (Object* o = c.T.Get(); o && !o->IsDestroying()) {
        o->SetActive(false);
        dropping.push_back(c);
    }
}

void FreeRunner::Restart() {
    for (const Chunk& c : chunks) Retire(c);
    chunks.clear();
    nextX = StartX;
    index = 0;
}

void FreeRunner::Update() {
    // Chunks out of play (inactive: no colliders, nothing drawn) are destroyed a few per frame,
    // so that no frame tears down a whole stretch of course at once.
    int killed = 0;
    while (!dropping.empty() && killed < MaxKillPerFrame) {
        Kill(dropping.back());
        dropping.pop_back();
        ++killed;
    }

    if (!level || !AthleteCom) return;
    std::optional<Vec3> com = AthleteCom();
    if (!com) return;
    const float px = com->x;

    if (!chunks.empty() && px < chunks.front().X0 - 10) Restart();

    for (int built = 0; nextX < px + Ahead && built < MaxGrowPerFrame; ++built) {
        Object* o = GetObject()->GetScene()->Create("Chunk" + std::to_string(index), GetObject());
        float end = LevelBuilder::BuildFreeChunk(level, o, nextX, index);
        ++index;
        chunks.push_back({o, nextX, end});
        nextX = end;
    }

    // The checkpoint term keeps the chunk under the respawn point while the athlete is ahead.
    const float limit = std::min(px, level->Checkpoint.x) - Behind;
    while (!chunks.empty() && chunks.front().X1 < limit) {
        if (killed < MaxKillPerFrame) {
            Kill(chunks.front());
            ++killed;
        } else {
            Retire(chunks.front());  // a long stretch left at once: the rest go later
        }
        chunks.erase(chunks.begin());
    }
}

}  // namespace tw
