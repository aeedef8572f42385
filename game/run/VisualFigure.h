#pragma once
// The athlete's visual as the replay sees it: the bones it records and poses, the trails, the
// playback switch. Follows whichever visual it is pointed at; a destroyed one reads as empty.
#include "engine/scene/Ref.h"
#include "game/athlete/PlayerVisual.h"
#include "game/camera/Replay.h"

namespace tw {

class VisualFigure : public Replay::Figure {
public:
    void Set(PlayerVisual* v) { visual = v; }
    PlayerVisual* Get() const { return visual.Get(); }

    int BoneCount() const override;
    Object* BoneVis(int i) const override;
    bool TrailOn() const override;
    void SetTrails(bool on) override;
    void SetPlayback(bool on) override;
    void SetTrailClock(std::optional<double> now) override;
    void ClearTrails() override;
    void HideTrails(bool hidden) override;

private:
    Ref<PlayerVisual> visual;
};

}  // namespace tw
