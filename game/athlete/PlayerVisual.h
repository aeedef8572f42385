#pragma once
// What the player sees of the athlete: eleven visual bones holding coloured primitives that
// copy the invisible physics bodies after every frame, plus what the planar physics cannot
// show: the twist about the torso's long axis and the star spread of arms and legs. The look
// comes from the chosen skin; the replay poses the bones itself while Playback is set.
#include <optional>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"
#include "engine/scene/Ref.h"
#include "game/progress/Skin.h"

namespace tw {

class Object;
class ParticleSystem;
class TrailRenderer;

class PlayerVisual : public Component {
public:
    enum class PartId : int {
        Pelvis = 0,
        Torso = 1,
        Head = 2,
        UpperArm0 = 3,
        LowerArm0 = 4,
        UpperArm1 = 5,
        LowerArm1 = 6,
        Thigh0 = 7,
        Shin0 = 8,
        Thigh1 = 9,
        Shin1 = 10,
    };

    struct Bone {
        PartId Id = PartId::Pelvis;
        /// The physics body copied.
        Ref<Object> Src;
        /// The bone's own visual object, child of the visual.
        Ref<Object> Vis;
        /// 0 near side (toward the camera), 1 far side, -1 the body's middle.
        int Side = -1;
        /// 0 none, 1 arm, 2 leg.
        int Chain = 0;
        /// The limb's upper body, whose joint the star spread turns about.
        Ref<Object> ChainRoot;
    };

    /// The colour of skin.
    static constexpr Color SkinTone{1.0f, 0.8f, 0.65f, 1.0f};
    /// Star spread at Star = 1, degrees: near limbs open toward the camera, far ones away.
    static constexpr float ArmSpread = 70.0f;
    static constexpr float LegSpread = 32.0f;
    /// The torso's middle above its origin, the point the twist turns about.
    static constexpr float TwistPivotHeight = 0.27f;
    static constexpr float PropellerSpeed = 1400.0f;  // degrees per second

    /// Degrees about the torso's up axis; the athlete writes it every physics step.
    float Twist = 0.0f;
    /// 0..1, arms and legs spread sideways; the athlete writes it every physics step.
    float Star = 0.0f;
    /// Trails stream from the feet; the athlete writes it, the replay records it.
    bool TrailOn = false;
    /// Set while the replay poses the bones: the following stops.
    bool Playback = false;

    /// A new bone object "<PartId>_Vis" under the visual, placed on src; the torso bone also
    /// becomes the twist's reference.
    void AddBone(PartId id, Object* src, int side, int chain, Object* chainRoot);
    /// The first bone of that part, or null.
    Object* V(PartId id) const;
    int BoneCount() const { return static_cast<int>(bones.size()); }
    /// The i-th bone's visual object, or null outside 0..BoneCount()-1.
    Object* BoneVis(int i) const;
    const std::vector<Bone>& Bones() const { return bones; }

    /// Switches every trail (and its sparks) on or off; the replay drives them this way.
    void SetTrails(bool on);
    /// The clock every trail ages on (none: game time); the replay runs its own while the
    /// game stands still.
    void SetTrailClock(std::optional<double> now);
    /// Every trail forgets its points.
    void ClearTrails();
    /// As a new visual after a respawn: no twist or star, trails off and empty, no sparks,
    /// the hat's propeller at rest and every bone on its body.
    void Restart();
    /// Rebuilds every shape for the skin; the old ones vanish at once and are destroyed at
    /// the end of the frame.
    void BuildSkin(const Skin& skin);

    /// The live trails and spark emitters made by the last BuildSkin.
    std::vector<TrailRenderer*> Trails() const;
    std::vector<ParticleSystem*> Sparks() const;
    /// The spinning part of the propeller hat, or null.
    Object* Propeller() const { return propeller.Get(); }

    /// A shape of the athlete: no collider, casts shadows, no glow.
    static Object* P(PrimitiveType t, Object* parent, Vec3 pos, Vec3 scale, Color c,
                     std::optional<Quat> rot = std::nullopt);

    /// The following step: copies the bodies, spreads the star, turns the twist.
    void LateUpdate() override;

private:
    void BuildBody(const Skin& skin);
    void BuildLimbs(const Skin& skin, int side, float k);
    static void BuildHair(Object* head, int style, Color hair);
    static void BuildFace(Object* head, const SkinItem& face);
    void BuildHat(Object* head, const SkinItem& hat);
    static void BuildShoe(Object* shin, const SkinItem& shoe, Color outfitAccent, float k);
    void BuildTrail(Object* shin, const Skin& skin);
    void Follow();

    std::vector<Bone> bones;
    std::vector<Ref<TrailRenderer>> trails;
    std::vector<Ref<ParticleSystem>> sparks;
    Ref<Object> torso;
    Ref<Object> propeller;
};

/// "Pelvis", "Torso", ... "Shin1".
const char* PartName(PlayerVisual::PartId id);

}  // namespace tw
