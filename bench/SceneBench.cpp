// Destroying an object tree: a track-like tree (chunks of pieces, each with a component) of
// N objects, destroyed at once and at the frame's end; the cost should grow with N, not N².
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/Loop.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"

namespace tw {
namespace {

class Marker : public Component {};

// A root with chunks of 64 pieces; every piece carries a component. Returns the root.
Object* BuildTree(Scene& scene, int objects, bool engineParts) {
    Object* root = scene.Create("Level");
    Object* chunk = nullptr;
    auto mesh = Mesh::Primitive(PrimitiveType::Cube);
    for (int i = 1; i < objects; ++i) {
        if (!chunk || i % 64 == 0) {
            chunk = scene.Create("Chunk", root);
            continue;
        }
        Object* o = scene.Create("Piece", chunk);
        o->SetLocalPosition(Vec3(static_cast<float>(i) * 0.5f, 0, 0));
        if (engineParts) {
            o->Add<MeshRenderer>(mesh, Material::Default());
            if (i % 4 == 0) o->Add<BoxCollider>();
        } else {
            o->Add<Marker>();
        }
    }
    return root;
}

void BM_DestroyTree(benchmark::State& state) {
    auto n = static_cast<int>(state.range(0));
    bool engineParts = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto loop = std::make_unique<Loop>();
        Scene& scene = loop->GetScene();
        scene.Create("Camera");  // something that stays
        Object* root = BuildTree(scene, n, engineParts);
        state.ResumeTiming();
        scene.DestroyImmediate(root);
        benchmark::DoNotOptimize(scene.ObjectCount());
        state.PauseTiming();
        loop.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_DestroyTree)
    ->ArgsProduct({{1024, 4096, 16384}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The same pieces queued one by one (a chunk streamer's way) and flushed at the frame's end.
void BM_DeferredDestroyPieces(benchmark::State& state) {
    auto n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto loop = std::make_unique<Loop>();
        Scene& scene = loop->GetScene();
        Object* root = BuildTree(scene, n, false);
        std::vector<Object*> pieces;
        for (Object* chunk : root->Children())
            for (Object* p : chunk->Children()) pieces.push_back(p);
        state.ResumeTiming();
        for (Object* p : pieces) scene.Destroy(p);
        scene.FlushDestroyed();
        benchmark::DoNotOptimize(scene.ObjectCount());
        state.PauseTiming();
        loop.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeferredDestroyPieces)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tw
