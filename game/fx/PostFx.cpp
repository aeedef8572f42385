/*
 * Runs the post shader over the rendered camera image. Awake makes the material, Apply stores a
 * track's look in the public fields, and OnRenderImage copies those fields into the material each
 * frame, so a changed field shows on the next image. Depending on settings and quality, a frame is
 * copied plainly, graded without bloom, or given the full bloom chain.
 */
#include "game/fx/PostFx.h"

#include <algorithm>

#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "game/core/MapInfo.h"
#include "game/progress/SaveData.h"

namespace tw {

void PostFx::Awake() {
    // The literal must equal GameShaders::Post, and the shader must be registered by now: the
    // lookup is not repeated, and without a material every frame is just copied.
    Shader* s = Shader::Find("Hidden/Tumblewick/Post");
    if (s && s->IsSupported()) mat = Material::Create(s);
}

void PostFx::Apply(const MapInfo& info) {
    bool night = info.Night;
    Bloom = night ? 0.6f : 0.3f;
    Threshold = night ? 0.78f : 0.93f;
    Saturation = night ? 1.1f : 0.98f;
    Contrast = night ? 1.1f : 1.08f;
    Vignette = night ? 0.55f : 0.35f;
    // Alpha 0 marks a track without a grade; white leaves colours unchanged.
    Tint = info.Grade.a > 0 ? info.Grade : Color(1, 1, 1, 1);
}

// The lower limits prevent division by zero and empty targets. For 1920 x 1080 and divisor 4 the
// sizes are 480 x 270, 240 x 135 and 120 x 67.
PostFx::Sizes PostFx::TargetSizes(int w, int h, int divisor) {
    Sizes s;
    divisor = std::max(divisor, 1);
    s.w1 = std::max(1, w / divisor);
    s.h1 = std::max(1, h / divisor);
    s.w2 = std::max(1, s.w1 / 2);
    s.h2 = std::max(1, s.h1 / 2);
    s.w3 = std::max(1, s.w1 / 4);
    s.h3 = std::max(1, s.h1 / 4);
    return s;
}

void PostFx::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
    if (!mat) {
        Graphics::Blit(source, destination);
        return;
    }
    const int composite = Quality.EdgeBlend ? SmoothedCompositePass : CompositePass;
    if (!SaveData::PostEffects() || Quality.BloomDivisor <= 0) {
        // The brightness setting is the player's, not an effect: it applies without them,
        // through the composite with every effect neutral. Without bloom the grading stays.
        const bool effects = SaveData::PostEffects();
        const float exposure = SaveData::Brightness();
        // A plain copy is enough only if neither darkening nor edge smoothing is wanted.
        if (!effects && exposure >= 1.0f && !Quality.EdgeBlend) {
            Graphics::Blit(source, destination);
            return;
        }
        mat->SetFloat("_Bloom", 0);
        mat->SetFloat("_Saturation", effects ? Saturation : 1);
        mat->SetFloat("_Contrast", effects ? Contrast : 1);
        mat->SetColor("_Tint", effects ? Tint : Color(1, 1, 1, 1));
        mat->SetFloat("_Vignette", effects ? Vignette : 0);
        mat->SetFloat("_Exposure", exposure);
        // Replaces the temporaries a previous frame may have left bound, which have since been
        // released.
        mat->SetTexture("_BloomTex", Texture2D::Black());
        mat->SetTexture("_BloomTex2", Texture2D::Black());
        Graphics::Blit(source, destination, mat.get(), composite);
        return;
    }
    mat->SetFloat("_Threshold", Threshold);
    mat->SetFloat("_Bloom", Bloom);
    mat->SetFloat("_Saturation", Saturation);
    mat->SetFloat("_Contrast", Contrast);
    mat->SetColor("_Tint", Tint);
    mat->SetFloat("_Vignette", Vignette);
    mat->SetFloat("_Exposure", SaveData::Brightness());

    Sizes s = TargetSizes(source->Width(), source->Height(), Quality.BloomDivisor);
    RenderTexture* t1 = RenderTexture::GetTemporary(s.w1, s.h1, 0, source->Format());
    RenderTexture* t2 = RenderTexture::GetTemporary(s.w2, s.h2, 0, source->Format());
    RenderTexture* t3 = RenderTexture::GetTemporary(s.w3, s.h3, 0, source->Format());
    for (RenderTexture* t : {t1, t2, t3}) t->Filter = FilterMode::Bilinear;
    Graphics::Blit(source, t1, mat.get(), 0);
    Graphics::Blit(t1, t2, mat.get(), 1);
    Graphics::Blit(t2, t3, mat.get(), 1);
    mat->SetTexture("_BloomTex", t2);
    mat->SetTexture("_BloomTex2", t3);
    Graphics::Blit(source, destination, mat.get(), composite);
    // Released only after the composite, which still samples t2 and t3.
    RenderTexture::ReleaseTemporary(t1);
    RenderTexture::ReleaseTemporary(t2);
    RenderTexture::ReleaseTemporary(t3);
}

}  // namespace tw
