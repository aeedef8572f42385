/*
 * Forwards the replay's requests to the current visual. The reference is tested on every call, so
 * with no visual the queries give 0, null or false and the commands do nothing.
 */
#include "game/run/VisualFigure.h"

#include "engine/particles/TrailRenderer.h"

namespace tw {

int VisualFigure::BoneCount() const {
    return visual ? visual->BoneCount() : 0;
}
Object* VisualFigure::BoneVis(int i) const {
    return visual ? visual->BoneVis(i) : nullptr;
}
bool VisualFigure::TrailOn() const {
    return visual && visual->TrailOn;
}
void VisualFigure::SetTrails(bool on) {
    if (visual) visual->SetTrails(on);
}
void VisualFigure::SetPlayback(bool on) {
    if (visual) visual->Playback = on;
}
void VisualFigure::SetTrailClock(std::optional<double> now) {
    if (visual) visual->SetTrailClock(now);
}
void VisualFigure::HideTrails(bool hidden) {
    if (!visual) return;
    // Goes straight to each renderer instead of through SetTrails.
    for (TrailRenderer* t : visual->Trails()) t->SetEnabled(!hidden);
}
void VisualFigure::ClearTrails() {
    if (visual) visual->ClearTrails();
}

}  // namespace tw
