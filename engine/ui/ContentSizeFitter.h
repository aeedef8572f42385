#pragma once
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace tw {

/// Sizes its element to what its layout group needs, per axis.
class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, PreferredSize };
    FitMode HorizontalFit = FitMode::Unconstrained;
    FitMode VerticalFit = FitMode::Unconstrained;

    void Awake() override;
    void OnDestroy() override;
    /// Sets self's size delta for the fitted axes; parentSize is the parent rectangle's size.
    void Apply(RectTransform& self, Vec2 parentSize) const;

private:
    RectTransform* rt = nullptr;
};

}  // namespace tw
