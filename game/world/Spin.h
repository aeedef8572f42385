#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"

namespace tw {

/// Turns a decoration about its own local axes.
class Spin : public Component {
public:
    /// Degrees per second about the local x, y and z axes.
    Vec3 Speed{0.0f, 30.0f, 0.0f};

    void Update() override;
};

}  // namespace tw
