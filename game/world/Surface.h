#pragma once
// The kind of ground a collider is. A collider's surface is the Surface on its own object, else
// on its nearest ancestor; a collider with neither is ignored by the athlete.
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"
#include "engine/scene/Ref.h"
#include "game/world/SurfaceKind.h"

namespace tw {

class Collider;
class Object;
class Trampoline;

class Surface : public Component {
public:
    SurfaceKind Kind = SurfaceKind::Ground;
    /// The trampoline this bed belongs to (kind Trampoline only).
    Ref<Trampoline> Tramp;
    /// Slippery: the athlete's standing logic reads it.
    bool Ice = false;
    /// Colour of the dust puff on landing.
    Color DustColor{0.8f, 0.75f, 0.65f, 1.0f};

    /// The surface of a collider (its object's, else the nearest ancestor's), or null.
    static Surface* Find(const Collider* collider);
    static Surface* Find(const Object* object);
};

}  // namespace tw
