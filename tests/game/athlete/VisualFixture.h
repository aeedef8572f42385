#pragma once
// A stand-in athlete for the visual's tests: eleven plain objects laid out as the athlete's
// bodies stand (feet at the build origin), a "Visual" child with its bones added in the
// replay's order, and the catalogue skins by row.
#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <vector>

#include "engine/Loop.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "game/athlete/PlayerVisual.h"
#include "game/fx/GameShaders.h"
#include "game/progress/Skins.h"

namespace tw::test {

using PartId = PlayerVisual::PartId;

struct BoneRow {
    PartId Id;
    Vec3 Pos;  // from the feet, standing
    int Side, Chain;
    PartId Root;
};

// The visual bone order with each source body's standing position.
inline constexpr std::array<BoneRow, 11> BoneTable{{
    {PartId::Pelvis, {0, 0.98f, 0}, -1, 0, PartId::Pelvis},
    {PartId::Torso, {0, 1.09f, 0}, -1, 0, PartId::Torso},
    {PartId::Head, {0, 1.63f, 0}, -1, 0, PartId::Head},
    {PartId::UpperArm0, {0, 1.56f, -0.2f}, 0, 1, PartId::UpperArm0},
    {PartId::LowerArm0, {0, 1.26f, -0.2f}, 0, 1, PartId::UpperArm0},
    {PartId::UpperArm1, {0, 1.56f, 0.2f}, 1, 1, PartId::UpperArm1},
    {PartId::LowerArm1, {0, 1.26f, 0.2f}, 1, 1, PartId::UpperArm1},
    {PartId::Thigh0, {0, 0.92f, -0.09f}, 0, 2, PartId::Thigh0},
    {PartId::Shin0, {0, 0.48f, -0.09f}, 0, 2, PartId::Thigh0},
    {PartId::Thigh1, {0, 0.92f, 0.09f}, 1, 2, PartId::Thigh1},
    {PartId::Shin1, {0, 0.48f, 0.09f}, 1, 2, PartId::Thigh1},
}};

/// A catalogue look by row of each slot's table.
inline Skin SkinOf(int outfit, int hair, int hairColor, int hat, int shoes, int face, int trail) {
    return {Skins::Outfits().at(outfit),       Skins::Hairs().at(hair),
            Skins::HairColors().at(hairColor), Skins::Hats().at(hat),
            Skins::Shoes().at(shoes),          Skins::Faces().at(face),
            Skins::Trails().at(trail)};
}

struct Figure {
    Object* Player = nullptr;
    std::array<Object*, 11> Src{};
    PlayerVisual* Visual = nullptr;

    Figure(Scene& scene, Vec3 feet, const Skin& skin) {
        Player = scene.Create("Player");
        for (size_t i = 0; i < BoneTable.size(); ++i) {
            Src[i] = scene.Create(PartName(BoneTable[i].Id), Player);
            Src[i]->SetPosition(feet + BoneTable[i].Pos);
        }
        Object* vis = scene.Create("Visual", Player);
        Visual = vis->Add<PlayerVisual>();
        for (const BoneRow& r : BoneTable)
            Visual->AddBone(r.Id, Of(r.Id), r.Side, r.Chain, r.Chain ? Of(r.Root) : nullptr);
        Visual->BuildSkin(skin);
    }
    Object* Of(PartId id) const { return Src[static_cast<size_t>(id)]; }
    /// Swings a limb (upper and lower body) about the upper one's joint in the body's plane,
    /// as a joint angle does: positive swings a hanging limb forward.
    void Swing(PartId upper, PartId lower, float degrees) {
        Object* joint = Of(upper);
        Vec3 at = joint->Position();
        Quat q = AngleAxis(degrees, {0, 0, 1});
        for (Object* s : {Of(upper), Of(lower)})
            s->SetPositionAndRotation(at + q * (s->Position() - at), q * s->Rotation());
    }
    /// The star pose of the standing layout: arms overhead at 140 degrees, legs split 38.
    void StarPose() {
        Swing(PartId::UpperArm0, PartId::LowerArm0, 140);
        Swing(PartId::UpperArm1, PartId::LowerArm1, 140);
        Swing(PartId::Thigh0, PartId::Shin0, 38);
        Swing(PartId::Thigh1, PartId::Shin1, -38);
    }
    /// Turns every source body rigidly by q about point.
    void Turn(Quat q, Vec3 point) {
        for (Object* s : Src)
            s->SetPositionAndRotation(point + q * (s->Position() - point), q * s->Rotation());
    }
};

/// Live children of a bone whose names start with prefix.
inline std::vector<Object*> Pieces(const Object* bone, std::string_view prefix = "") {
    std::vector<Object*> out;
    if (bone)
        for (Object* c : bone->Children())
            if (!c->IsDestroying() && c->ActiveSelf() && c->name.starts_with(prefix))
                out.push_back(c);
    return out;
}

inline Color ColourOf(const Object* piece) {
    auto* r = piece ? piece->Get<MeshRenderer>() : nullptr;
    return r && r->SharedMaterial() ? r->SharedMaterial()->GetColor() : Color::Clear();
}

}  // namespace tw::test
