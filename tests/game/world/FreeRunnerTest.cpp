// The free-mode course on the real builder, loop and physics world: what is built where, how
// it follows the athlete, and what is dropped behind him.
#include "game/world/FreeRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/MapInfo.h"
#include "game/fx/GameShaders.h"
#include "game/world/Bar.h"
#include "game/world/Gfx.h"
#include "game/world/Level.h"
#include "game/world/LevelBuilder.h"
#include "game/world/Mover.h"
#include "game/world/Surface.h"
#include "game/world/Trampoline.h"
#include "tests/support/PhysicsFixture.h"
#include "tests/support/TreeDigest.h"

namespace tw {
namespace {

class FreeRunnerTest : public PhysicsFixture {
protected:
    void SetUp() override {
        RegisterGameShaders();
        level = LevelBuilder::Build(MapInfo::FreeIndex);
        ASSERT_NE(level, nullptr);
        runner = level->Get<FreeRunner>();
        ASSERT_NE(runner, nullptr);
        // The run flow's part: the athlete's centre of mass, here put where the test says.
        runner->AthleteCom = [this]() -> std::optional<Vec3> {
            if (!athlete) return std::nullopt;
            return Vec3(athleteX, 1, 0);
        };
    }

    /// One frame with the athlete at x.
    void At(float x) {
        athleteX = x;
        Step();
    }

    template <class T>
    std::vector<T*> In(const FreeRunner::Chunk& c) const {
        std::vector<T*> out;
        c.T.Get()->GetAllInChildren<T>(out);
        return out;
    }

    /// Whether the ray straight down at x meets ground (under whatever stands there).
    bool GroundAt(float x) {
        RaycastHit hits[8];
        int n = Physics().Raycast({x, 30, 0}, {0, -1, 0}, 40, hits, 8);
        for (int i = 0; i < n; ++i)
            if (Surface* s = Surface::Find(hits[i].HitCollider);
                s && s->Kind == SurfaceKind::Ground)
                return true;
        return false;
    }

    Level* level = nullptr;
    FreeRunner* runner = nullptr;
    bool athlete = true;
    float athleteX = 0.5f;
};

TEST_F(FreeRunnerTest, TheFirstFrameBuildsFourChunksFromTheParksEnd) {
    EXPECT_EQ(runner->ChunkCount(), 0) << "nothing before the first frame";
    At(0.5f);
    ASSERT_EQ(runner->ChunkCount(), 4);
    const auto& c = runner->Chunks();
    const float bounds[][2] = {{2, 20}, {20, 34}, {34, 56}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(c[i].X0, bounds[i][0]);
        EXPECT_FLOAT_EQ(c[i].X1, bounds[i][1]);
    }
    for (int i = 0; i < 4; ++i) {
        Object* o = c[i].T.Get();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->name, "Chunk" + std::to_string(i));
        EXPECT_EQ(o->Parent(), level->GetObject());
        EXPECT_LT(glm::length(o->Position()), 1e-6f) << "at the level's origin";
    }
    EXPECT_FLOAT_EQ(c[3].X0, 56);
    EXPECT_FLOAT_EQ(runner->FarthestX(), c[3].X1);
    EXPECT_EQ(runner->NextIndex(), 4);
    // Chunk 3 may end short of 70.5: the next frame goes on.
    At(0.5f);
    EXPECT_GE(runner->FarthestX(), 70.5f);
    for (size_t i = 1; i < runner->Chunks().size(); ++i)
        EXPECT_EQ(runner->Chunks()[i].X0, runner->Chunks()[i - 1].X1) << "chunks tile the course";
}

TEST_F(FreeRunnerTest, NoAthleteBuildsNothing) {
    athlete = false;
    At(0.5f);
    EXPECT_EQ(runner->ChunkCount(), 0);
}

// The three fixed chunks carry their patterns' apparatus, at their places and numbers.
TEST_F(FreeRunnerTest, TheFirstChunksAreTrampolinesASuperTrampolineAndBars) {
    At(0.5f);
    struct Tr {
        float x, width, min, max, boost;
    };
    struct Case {
        int chunk;
        std::vector<Tr> tramps;
        std::vector<Vec2> bars;
    };
    const Case cases[] = {
        {0, {{5, 2.8f, 9, 16, 2.5f}, {10.6f, 2.8f, 10, 16, 2.5f}, {16.2f, 2.8f, 10, 17, 2.5f}}, {}},
        {1, {{23, 2.8f, 12, 21, 3.5f}}, {}},
        {2, {{37, 2.8f, 10, 16, 2.5f}, {52, 2.8f, 9, 16, 2.5f}}, {{42, 6.5f}, {47.5f, 7.2f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        const FreeRunner::Chunk& ch = runner->Chunks()[static_cast<size_t>(c.chunk)];
        auto tramps = In<Trampoline>(ch);
        ASSERT_EQ(tramps.size(), c.tramps.size());
        for (size_t i = 0; i < tramps.size(); ++i) {
            const Tr& w = c.tramps[i];
            Vec3 p = tramps[i]->GetObject()->Position();
            EXPECT_NEAR(p.x, w.x, 1e-4f);
            EXPECT_NEAR(p.y, 0.6f, 1e-5f);
            EXPECT_EQ(tramps[i]->MinBounce, w.min);
            EXPECT_EQ(tramps[i]->MaxBounce, w.max);
            EXPECT_EQ(tramps[i]->Boost, w.boost);
            EXPECT_EQ(tramps[i]->Push, 0);
            auto* bed = tramps[i]->GetObject()->GetInChildren<BoxCollider>();
            EXPECT_FLOAT_EQ(bed->Size().x, w.width);
        }
        auto bars = In<Bar>(ch);
        ASSERT_EQ(bars.size(), c.bars.size());
        for (size_t i = 0; i < bars.size(); ++i) {
            Vec3 p = bars[i]->GetObject()->Position();
            EXPECT_NEAR(p.x, c.bars[i].x, 1e-4f);
            EXPECT_NEAR(p.y, c.bars[i].y, 1e-4f);
        }
        EXPECT_TRUE(In<Mover>(ch).empty());
    }
    // The super trampoline wears its own frame and leads to a high blue platform.
    EXPECT_EQ(In<Trampoline>(runner->Chunks()[1])[0]->Glow, LevelBuilder::SuperTramp);
    bool high = false;
    for (Surface* s : In<Surface>(runner->Chunks()[1]))
        if (s->Kind == SurfaceKind::Platform) {
            Vec3 half = s->GetObject()->LossyScale() * 0.5f;
            Vec3 p = s->GetObject()->Position();
            high = std::fabs(p.x - half.x - 27.5f) < 1e-4f &&
                   std::fabs(p.x + half.x - 31.5f) < 1e-4f && std::fabs(p.y + half.y - 4) < 1e-4f;
        }
    EXPECT_TRUE(high) << "platform from 27.5 to 31.5, top at 4";
}

// A chunk is made from its number alone: the same number builds the same chunk, so every free
// run meets the same course; past the first three, all six patterns come up.
TEST_F(FreeRunnerTest, AChunksNumberFixesItsPattern) {
    std::set<float> lengths;
    std::set<std::string> kinds;
    for (int index = 0; index < 60; ++index) {
        SCOPED_TRACE(index);
        std::string digest[2];
        float end[2];
        for (int i = 0; i < 2; ++i) {
            Object* chunk = GetScene().Create("Chunk", level->GetObject());
            end[i] = LevelBuilder::BuildFreeChunk(level, chunk, 100, index);
            digest[i] = TreeDigest(chunk);
            if (i == 1) {
                // What tells the patterns apart: length, movers, bars, platforms, trampolines.
                std::vector<Mover*> m;
                std::vector<Bar*> b;
                std::vector<Trampoline*> t;
                chunk->GetAllInChildren(m);
                chunk->GetAllInChildren(b);
                chunk->GetAllInChildren(t);
                int platforms = 0;
                std::vector<Surface*> surfaces;
                chunk->GetAllInChildren(surfaces);
                for (Surface* s : surfaces) platforms += s->Kind == SurfaceKind::Platform;
                kinds.insert(std::to_string(end[i] - 100) + "/" + std::to_string(m.size()) + "/" +
                             std::to_string(b.size()) + "/" + std::to_string(platforms) + "/" +
                             std::to_string(t.size()));
                lengths.insert(end[i] - 100);
            }
            GetScene().DestroyImmediate(chunk);
        }
        EXPECT_EQ(end[0], end[1]);
        EXPECT_EQ(FirstDifference(digest[0], digest[1]), "");
    }
    EXPECT_EQ(lengths, (std::set<float>{9, 14, 18, 22}));
    EXPECT_EQ(kinds, (std::set<std::string>{
                         "18.000000/0/0/0/3",  // three trampolines
                         "14.000000/0/0/1/1",  // super trampoline to a high platform
                         "22.000000/0/2/0/2",  // two bars
                         "9.000000/0/0/0/1",   // one wide trampoline
                         "14.000000/1/0/1/1",  // moving trampoline
                         "18.000000/0/0/3/1",  // stairs
                     }));
}

TEST_F(FreeRunnerTest, MovingTrampolinesSwingWithTheirChunksNumberAsPhase) {
    for (float x = 0.5f; x < 1500; x += 10) At(x);
    int seen = 0;
    for (int steps : {1, 17}) {
        Step(steps);
        const double t = Time::FixedTime;
        for (const auto& c : runner->Chunks()) {
            auto movers = In<Mover>(c);
            if (movers.empty()) continue;
            ASSERT_EQ(movers.size(), 1u);
            const int index = std::stoi(c.T.Get()->name.substr(5));
            const float s = static_cast<float>(std::sin(t * 2 * Pi / 4 + index));
            Vec3 p = movers[0]->Get<RigidBody>()->Position();
            EXPECT_LT(glm::length(p - Vec3(c.X0 + 3.5f + 1.2f * s, 0.9f, 0)), 1e-4f)
                << "chunk " << index << " at " << t;
            EXPECT_FLOAT_EQ(c.X1 - c.X0, 14);
            ++seen;
        }
    }
    EXPECT_GT(seen, 0) << "some moving pattern among the live chunks";
}

TEST_F(FreeRunnerTest, ChunksFarBehindTheAthleteAndTheCheckpointGo) {
    At(0.5f);
    // The checkpoint holds the course under it while the athlete runs on.
    level->Checkpoint = {100, 0, 0};
    for (float x = 0.5f; x <= 300; x += 2) At(x);
    ASSERT_FALSE(runner->Chunks().empty());
    EXPECT_GE(runner->Chunks().front().X1, 50) << "chunks ending before 50 are gone";
    EXPECT_LT(runner->Chunks().front().X0, 50) << "the rest stay";
    // The checkpoint moves up to the athlete: now everything ending 50 m behind him goes, out
    // of play at once, destroyed a couple of chunks per frame.
    std::vector<Ref<Object>> behind;  // handles: some are destroyed within the next frame
    for (const auto& c : runner->Chunks())
        if (c.X1 < 250) behind.push_back(c.T);
    ASSERT_GT(behind.size(), 2u);
    level->Checkpoint = {300, 0, 0};
    At(300);
    EXPECT_GE(runner->Chunks().front().X1, 250);
    EXPECT_LT(runner->Chunks().front().X0, 250);
    EXPECT_EQ(runner->Dropping(), static_cast<int>(behind.size()) - FreeRunner::MaxKillPerFrame);
    for (const Ref<Object>& o : behind) EXPECT_TRUE(!o || !o->ActiveInHierarchy());
    while (runner->Dropping() > 0) At(300);
    Step();  // the destroyed trees leave at the end of their frame
    std::vector<Object*> left;
    for (Object* ch : level->GetObject()->Children())
        if (ch->name.rfind("Chunk", 0) == 0) left.push_back(ch);
    EXPECT_EQ(left.size(), runner->Chunks().size()) << "no chunk object outlives its entry";
}

TEST_F(FreeRunnerTest, AResetToTheStartRegrowsTheCourseOnlyWhenItIsGone) {
    At(0.5f);
    At(0.5f);
    for (float x = 0.5f; x <= 40; x += 1) At(x);
    Object* chunk0 = runner->Chunks().front().T.Get();
    At(0.5f);  // 0.5 is not 10 m before chunk 0
    EXPECT_EQ(runner->Chunks().front().T.Get(), chunk0);

    const std::string firstChunk = TreeDigest(chunk0);
    for (float x = 40; x <= 200; x += 2) {
        level->Checkpoint.x = x;  // landings on the way
        At(x);
    }
    ASSERT_GT(runner->Chunks().front().X0, 10.5f);
    level->Checkpoint = level->Spawn;  // the reset
    std::vector<Object*> old;
    for (const auto& c : runner->Chunks()) old.push_back(c.T.Get());
    At(0.5f);
    ASSERT_FALSE(runner->Chunks().empty());
    EXPECT_EQ(runner->Chunks().front().X0, FreeRunner::StartX);
    EXPECT_EQ(runner->Chunks().front().T.Get()->name, "Chunk0");
    EXPECT_EQ(FirstDifference(firstChunk, TreeDigest(runner->Chunks().front().T.Get())), "")
        << "the same chunk 0 again";
    EXPECT_GE(runner->FarthestX(), 36);
    // The old course is out of play at once and taken down over the next frames.
    for (Object* o : old) EXPECT_FALSE(o->ActiveInHierarchy());
    EXPECT_GT(runner->Dropping(), 0);
    for (int i = 0; i < 10 && runner->Dropping() > 0; ++i) At(0.5f);
    EXPECT_EQ(runner->Dropping(), 0);
    Step();
    size_t chunkObjects = 0;
    for (Object* ch : level->GetObject()->Children())
        chunkObjects += ch->name.rfind("Chunk", 0) == 0;
    EXPECT_EQ(chunkObjects, runner->Chunks().size());
}

TEST_F(FreeRunnerTest, AChunkDestroyedElsewhereIsForgotten) {
    for (float x = 0.5f; x <= 60; x += 1) At(x);
    GetScene().DestroyImmediate(runner->Chunks().front().T.Get());
    for (float x = 60; x <= 200; x += 1) {
        level->Checkpoint.x = x;
        At(x);
    }
    EXPECT_GT(runner->Chunks().front().X0, 20);
}

// Whatever the athlete's pace, ground reaches 70 m ahead of him on every frame.
TEST_F(FreeRunnerTest, GroundAlwaysReachesFarAhead) {
    for (float pace : {0.12f, 1.0f, 12.0f, 30.0f}) {
        SCOPED_TRACE(pace);
        GetScene().DestroyImmediate(level->GetObject());
        SetUp();
        level->Checkpoint = {0, 0, 0};
        for (float x = 0.5f; x < 0.5f + 400 * pace && x < 3000; x += pace) {
            At(x);
            level->Checkpoint.x = x;
            // The first frame lays four chunks (at least 36 m); from then on the whole way.
            const float ahead = x == 0.5f ? 36 : FreeRunner::Ahead;
            ASSERT_GE(runner->FarthestX(), x + ahead) << "at " << x;
            if (static_cast<int>(x / pace) % 10) continue;
            Physics().SyncTransforms();
            for (float g = x; g <= x + ahead; g += 0.5f)
                ASSERT_TRUE(GroundAt(g)) << "no ground at " << g << " with the athlete at " << x;
        }
        EXPECT_LE(runner->ChunkCount(), 16) << "only a bounded stretch exists";
    }
}

}  // namespace
}  // namespace tw
