/*
 * Resolves a collider through its object to a Surface, returning null for a null argument at
 * either step.
 */
#include "game/world/Surface.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Object.h"

namespace tw {

Surface* Surface::Find(const Collider* collider) {
    return collider ? Find(collider->GetObject()) : nullptr;
}

Surface* Surface::Find(const Object* object) {
    return object ? object->GetInParent<Surface>() : nullptr;
}

}  // namespace tw
