#pragma once
// Makes an element breathe: its scale swings about 1 on unscaled time, in phase with every
// other pulse of the same speed.
#include "engine/scene/Component.h"

namespace tw {

class Pulse : public Component {
public:
    /// Relative scale swing.
    float Amount = 0.04f;
    /// Radians per second.
    float Speed = 2.2f;

    void Update() override;
};

}  // namespace tw
