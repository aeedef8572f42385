#pragma once
// A soft dark disc on the ground under the athlete: a ray straight down from the athlete finds
// the ground (looking past the athlete's own body), and the disc shrinks as the athlete rises.
#include <array>
#include <functional>
#include <optional>

#include "engine/physics/RaycastHit.h"
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"
#include "engine/scene/Ref.h"

namespace tw {

class Collider;
class Object;

class BlobShadow : public Component {
public:
    static constexpr int MaxHits = 16;
    static constexpr float RayLift = 0.2f;
    static constexpr float RayLength = 30.0f;
    /// Height above the hit point, against z-fighting with the ground.
    static constexpr float GroundLift = 0.02f;
    static constexpr float NearSize = 1.1f;  // within NearHeight of the ground
    static constexpr float FarSize = 0.4f;   // from NearHeight + 1 / ShrinkRate up
    static constexpr float NearHeight = 1.2f;
    static constexpr float ShrinkRate = 0.125f;  // per metre of ray length
    static constexpr Color Tint{0.0f, 0.0f, 0.05f, 0.45f};

    /// The athlete's view position (its torso), or nothing to hide the shadow: no athlete,
    /// or a crashed one. Unset reads as nothing. The game manager fills both hooks:
    ///
    ///     blob->Target = []() -> std::optional<Vec3> {
    ///         PlayerController* p = GameManager::I ? GameManager::I->Player : nullptr;
    ///         if (!p || p->State() == PlayerState::Crashed) return std::nullopt;
    ///         return p->ViewPos();
    ///     };
    ///     blob->IsAthletePart = [](const Collider& c) {
    ///         return c.GetObject()->GetInParent<BodyPart>() != nullptr;
    ///     };
    std::function<std::optional<Vec3>()> Target;
    /// True for a collider of any athlete's own body: the ray looks past it. Unset, every
    /// collider counts as ground.
    std::function<bool(const Collider&)> IsAthletePart;

    /// The quad "BlobShadow", child of this component's object.
    Object* Quad() const { return quad.Get(); }
    /// Width of the disc for a ray that met the ground after distance metres.
    static float SizeAt(float distance);

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    void Hide();

    Ref<Object> quad;
    bool hasMaterial = false;
    std::array<RaycastHit, MaxHits> hits{};
};

}  // namespace tw
