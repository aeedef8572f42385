#pragma once
// Makes an element breathe: its scale swings about 1 on unscaled time, in phase with every
// other pulse of the same speed. A ButtonFx on the same element keeps its press on top.
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"

namespace tw {

class Pulse : public Component {
public:
    /// Relative scale swing.
    float Amount = 0.04f;
    /// Radians per second.
    float Speed = 2.2f;

    /// The swing's scale now (depth untouched).
    Vec3 Swing() const;

    void Update() override;
};

}  // namespace tw
