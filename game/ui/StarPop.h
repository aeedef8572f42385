#pragma once
// A result star that stays invisible for a delay, then pops in (overshooting to 1.3) with a
// ding whose pitch rises with its position.
#include "engine/scene/Component.h"

namespace tw {

class StarPop : public Component {
public:
    void Play(float delaySec, int idx);
    /// Ends the animation at full size.
    void Show();
    void Update() override;

    bool Playing() const { return playing; }
    bool Dinged() const { return dinged; }

private:
    float delay = 0, t = 0;
    bool playing = false, dinged = false;
    int index = 0;
};

}  // namespace tw
