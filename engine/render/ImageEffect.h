#pragma once
// A component on a camera's object that post-processes the camera's image. Effects run in
// component order; each reads source and writes destination (use Graphics::Blit).
#include "engine/render/Quality.h"
#include "engine/scene/Component.h"

namespace tw {

class RenderTexture;

class ImageEffect : public Component {
public:
    virtual void OnRenderImage(RenderTexture* source, RenderTexture* destination) = 0;
    /// The drawing quality of the pipeline running the effect, set before each call.
    QualityLevel Quality;
};

}  // namespace tw
