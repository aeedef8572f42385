/*
 * Drops contacts without a surface, stamps the solid ones and passes all kept ones to the owner.
 */
#include "game/athlete/BodyPart.h"

#include "engine/physics/Contact.h"
#include "engine/platform/Time.h"
#include "game/athlete/PlayerController.h"
#include "game/world/Surface.h"

namespace tw {

bool BodyPart::Touching() const {
    // A contact two steps old still counts, one three steps old does not.
    return static_cast<float>(Time::FixedTime) - LastContactTime <= 2.5f * Time::FixedDeltaTime;
}

void BodyPart::Handle(const Contact& contact) {
    if (!Owner) return;
    Surface* s = Surface::Find(contact.OtherCollider);
    if (!s) return;
    if (s->Kind != SurfaceKind::Trampoline) LastContactTime = static_cast<float>(Time::FixedTime);
    Owner->OnPartContact(this, s, contact.Points);
}

}  // namespace tw
