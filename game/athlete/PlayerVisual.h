#pragma once
// Stand-in for the athlete's visual copy: the bone list and the values the athlete writes.
// The full appearance replaces this file.
#include <vector>

#include "engine/scene/Component.h"
#include "game/progress/Skin.h"

namespace tw {

class Object;

class PlayerVisual : public Component {
public:
    enum class PartId : int {
        Pelvis = 0,
        Torso,
        Head,
        UpperArm0,
        LowerArm0,
        UpperArm1,
        LowerArm1,
        Thigh0,
        Shin0,
        Thigh1,
        Shin1,
    };

    float Twist = 0.0f;
    float Star = 0.0f;
    bool TrailOn = false;
    bool Playback = false;

    void AddBone(PartId id, Object* src, int side, int chain, Object* chainRoot);
    void BuildSkin(const Skin& skin);
};

}  // namespace tw
