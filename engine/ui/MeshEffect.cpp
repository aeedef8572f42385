/*
 * Adds each effect to its element's list on Awake, and has the graphic refill its quads when an
 * effect is enabled, disabled or removed.
 */
#include "engine/ui/MeshEffect.h"

#include <algorithm>

#include "engine/scene/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace tw {

void MeshEffect::Awake() {
    rt = RectTransform::Of(GetObject());
    if (rt) rt->effects.push_back(this);
}

void MeshEffect::OnDestroy() {
    if (rt && !rt->IsDestroying()) {
        std::erase(rt->effects, this);
        Changed();
    }
}

void MeshEffect::Changed() {
    if (rt && rt->graphic) rt->graphic->SetVerticesDirty();
}

}  // namespace tw
