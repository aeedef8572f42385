#pragma once
// The ghost: a translucent athlete in one flat colour that moves through a recorded run's
// poses. No bodies, colliders, shadow, trail or sound; every piece shares one mesh and one
// material so the whole figure is a single instanced draw, and it sits a little behind the
// athlete's plane so the real one is drawn in front of it.
#include <array>

#include "engine/scene/Component.h"
#include "engine/scene/Math.h"
#include "game/core/RunRecord.h"

namespace tw {

class Object;

class GhostVisual : public Component {
public:
    static constexpr Color Tint{0.72f, 0.9f, 1.0f, 0.38f};
    /// How far behind the athlete's plane the ghost is drawn (positive z is background).
    static constexpr float Depth = 0.45f;

    /// The run whose poses are shown; null hides the figure. The record must outlive this.
    void Show(const RunRecord* run);
    /// Poses the figure at t seconds of the run's game time (held at its last pose past the
    /// end).
    void SetTime(float t);
    const RunRecord* Run() const { return run; }
    /// The figure is built and showing a run.
    bool Visible() const;
    Object* Piece(int i) const { return pieces[static_cast<size_t>(i)]; }

    void Awake() override;

private:
    const RunRecord* run = nullptr;
    std::array<Object*, RunRecord::Bones> pieces{};
    std::array<Vec3, RunRecord::Bones> pos{};
    std::array<Quat, RunRecord::Bones> rot{};
};

}  // namespace tw
