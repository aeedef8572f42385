#pragma once
// A grab bar. Its grip line runs through the object's position along world z. Every enabled bar
// is listed in Bar::All, in the order they were enabled.
#include <vector>

#include "engine/physics/RigidBody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace tw {

class Bar : public Component {
public:
    /// The moving body the bar belongs to (a trapeze); none for a fixed bar.
    Ref<RigidBody> Rb;

    static const std::vector<Bar*>& All() { return all; }

    void OnEnable() override;
    void OnDisable() override;

private:
    static inline std::vector<Bar*> all;
};

}  // namespace tw
