// Cost of the athlete's looks per frame: the visual copying eleven bodies with star and twist,
// a full skin rebuild (a cosmetic change during a run), and the blob shadow's ray.
#include <benchmark/benchmark.h>

#include <array>
#include <optional>
#include <string>

#include "engine/Loop.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Scene.h"
#include "game/athlete/BlobShadow.h"
#include "game/athlete/PlayerVisual.h"
#include "game/fx/GameShaders.h"
#include "game/progress/Skins.h"

namespace tw {
namespace {

using PartId = PlayerVisual::PartId;

struct Row {
    PartId Id;
    Vec3 Pos;
    int Side, Chain, Root;
};
constexpr std::array<Row, 11> Rows{{
    {PartId::Pelvis, {0, 0.98f, 0}, -1, 0, -1},
    {PartId::Torso, {0, 1.09f, 0}, -1, 0, -1},
    {PartId::Head, {0, 1.63f, 0}, -1, 0, -1},
    {PartId::UpperArm0, {0, 1.56f, -0.2f}, 0, 1, 3},
    {PartId::LowerArm0, {0, 1.26f, -0.2f}, 0, 1, 3},
    {PartId::UpperArm1, {0, 1.56f, 0.2f}, 1, 1, 5},
    {PartId::LowerArm1, {0, 1.26f, 0.2f}, 1, 1, 5},
    {PartId::Thigh0, {0, 0.92f, -0.09f}, 0, 2, 7},
    {PartId::Shin0, {0, 0.48f, -0.09f}, 0, 2, 7},
    {PartId::Thigh1, {0, 0.92f, 0.09f}, 1, 2, 9},
    {PartId::Shin1, {0, 0.48f, 0.09f}, 1, 2, 9},
}};

// The richest look: spikes, propeller, round glasses, high tops, sparkling trail.
Skin RichSkin() {
    return {Skins::Outfits()[3], Skins::Hairs()[1], Skins::HairColors()[4], Skins::Hats()[4],
            Skins::Shoes()[3],   Skins::Faces()[2], Skins::Trails()[5]};
}

PlayerVisual* MakeVisual(Scene& scene, std::array<Object*, 11>& src) {
    Object* player = scene.Create("Player");
    for (size_t i = 0; i < Rows.size(); ++i) {
        src[i] = scene.Create(PartName(Rows[i].Id), player);
        src[i]->SetPosition(Rows[i].Pos);
    }
    auto* v = scene.Create("Visual", player)->Add<PlayerVisual>();
    for (size_t i = 0; i < Rows.size(); ++i)
        v->AddBone(Rows[i].Id, src[i], Rows[i].Side, Rows[i].Chain,
                   Rows[i].Root >= 0 ? src[static_cast<size_t>(Rows[i].Root)] : nullptr);
    v->BuildSkin(RichSkin());
    return v;
}

// The following step alone: eleven bones with the star spread and a twist.
void BM_VisualFollow(benchmark::State& state) {
    RegisterGameShaders();
    Loop loop;
    std::array<Object*, 11> src{};
    PlayerVisual* v = MakeVisual(loop.GetScene(), src);
    v->Star = 0.7f;
    v->Twist = 130;
    v->TrailOn = true;
    float a = 0;
    for (auto _ : state) {
        src[1]->SetEuler({0, 0, a += 1.0f});
        v->LateUpdate();
        benchmark::DoNotOptimize(v->BoneVis(10)->Position());
    }
}
BENCHMARK(BM_VisualFollow)->Unit(benchmark::kMicrosecond);

// A cosmetic change: every piece rebuilt, the old ones destroyed at the frame's end.
void BM_BuildSkin(benchmark::State& state) {
    RegisterGameShaders();
    Loop loop;
    std::array<Object*, 11> src{};
    PlayerVisual* v = MakeVisual(loop.GetScene(), src);
    Skin look = RichSkin();
    for (auto _ : state) {
        v->BuildSkin(look);
        loop.GetScene().FlushDestroyed();
    }
    state.counters["objects"] = static_cast<double>(loop.GetScene().ObjectCount());
}
BENCHMARK(BM_BuildSkin)->Unit(benchmark::kMicrosecond);

// The blob shadow over a track's worth of static boxes, looking past the athlete's own limb.
void BM_BlobShadow(benchmark::State& state) {
    Loop loop;
    Scene& scene = loop.GetScene();
    for (int i = 0; i < 300; ++i) {
        Object* o = scene.Create("Box");
        o->SetPosition({static_cast<float>(i) * 0.7f, -0.5f + 0.1f * static_cast<float>(i % 5), 0});
        o->Add<BoxCollider>(Vec3(0.6f, 1, 3));
    }
    Object* shin = scene.Create("Shin");
    shin->SetPosition({30, 0.5f, 0});
    Collider* limb = shin->Add<BoxCollider>(Vec3(0.12f, 0.44f, 0.12f));
    auto* blob = scene.Create("Tumblewick")->Add<BlobShadow>();
    blob->Target = []() -> std::optional<Vec3> { return Vec3(30, 1.1f, 0); };
    blob->IsAthletePart = [limb](const Collider& c) { return &c == limb; };
    loop.Frame(1.0f / 60.0f);
    for (auto _ : state) {
        blob->LateUpdate();
        benchmark::DoNotOptimize(blob->Quad()->Position());
    }
}
BENCHMARK(BM_BlobShadow)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw
