#pragma once
// One of the athlete's eleven bodies: knows what part it is, remembers when it last touched
// solid ground, and hands every contact with a surface to its athlete.
#include "engine/scene/Component.h"

namespace tw {

class PlayerController;

enum class PartKind : int {
    Pelvis = 0,
    Torso = 1,
    Head = 2,
    UpperArm = 3,
    LowerArm = 4,
    Thigh = 5,
    Shin = 6,
};

class BodyPart : public Component {
public:
    PartKind Kind = PartKind::Pelvis;
    PlayerController* Owner = nullptr;
    /// Physics-clock time of the last contact with a surface other than a trampoline bed.
    float LastContactTime = -10.0f;

    /// Touched such a surface within the last 2.5 physics steps.
    bool Touching() const;

    /// Finds the surface of the other collider and tells the owner.
    void Handle(const Contact& contact);

    void OnContactEnter(const Contact& c) override { Handle(c); }
    void OnContactStay(const Contact& c) override { Handle(c); }
};

}  // namespace tw
