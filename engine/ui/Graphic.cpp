/*
 * Links a graphic to its element's RectTransform, clearing that link on destruction only while it
 * still names this graphic, and marks the quads dirty on real colour changes.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/Object.h"
#include "engine/ui/UIAtlas.h"

namespace tw {

void Graphic::Awake() {
    rt = RectTransform::Of(GetObject());
    if (rt) rt->graphic = this;
}

void Graphic::OnDestroy() {
    if (rt && !rt->IsDestroying() && rt->graphic == this) rt->graphic = nullptr;
}

void Graphic::SetColor(Color c) {
    if (c == color) return;
    color = c;
    dirty = true;
}

const std::shared_ptr<Texture2D>& Graphic::MainTexture() const {
    return UIAtlas::Shared().Texture();
}

}  // namespace tw
