#pragma once
// The root of a built track: where the athlete starts and respawns, what kills him, and the
// catalogue entry it was built from. The most recently enabled level is the current one.
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"
#include "engine/scene/Ref.h"

namespace tw {

struct MapInfo;
class Trampoline;

class Level : public Component {
public:
    /// The catalogue entry this track was built from.
    const MapInfo* Info = nullptr;
    /// Catalogue index.
    int Index = 0;
    /// The athlete's feet position at the start.
    Vec3 Spawn{0.0f};
    /// Respawn feet position: Spawn after building, moved on by the run.
    Vec3 Checkpoint{0.0f};
    /// The athlete has fallen out when his centre of mass is below this height.
    float KillY = -8.0f;
    /// Touching a Ground surface is a crash.
    bool GroundIsDeath = false;
    /// The menu's background track.
    bool IsDemo = false;
    /// The tutorial's trampoline (tutorial track only).
    Ref<Trampoline> TutorialTramp;
    /// Where the tutorial aims the athlete.
    float TutorialFinishX = 0.0f;

    /// The most recently enabled level, or null.
    static Level* Current() { return current; }

    void OnEnable() override;
    void OnDisable() override;

private:
    static inline Level* current = nullptr;
};

}  // namespace tw
