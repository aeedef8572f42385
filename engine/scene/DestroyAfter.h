#pragma once
// Destroys its object once a span of game time has passed since the component was added
// (the deferred destroy at the end of that frame). Paused time does not count.
#include "engine/scene/Component.h"

namespace tw {

class DestroyAfter : public Component {
public:
    explicit DestroyAfter(float seconds);

    /// Game time at which the object goes.
    double Deadline() const { return deadline; }

    void Update() override;

private:
    double deadline;
};

}  // namespace tw
