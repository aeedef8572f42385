// One physics step of the athlete in flight over track 0: its fixed update (controls, spin,
// drives) and the Bullet step with every track collider in the world.
#include <benchmark/benchmark.h>

#include "engine/Loop.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Time.h"
#include "game/athlete/PlayerController.h"
#include "game/core/GameInput.h"
#include "game/progress/Skins.h"
#include "game/run/GameManager.h"
#include "game/world/Level.h"
#include "game/world/LevelBuilder.h"

namespace tw {
namespace {

void BM_AthleteStepInFlight(benchmark::State& state) {
    Loop loop;
    Time::FixedDeltaTime = GameManager::BaseFixedDt;
    loop.Physics().SetGravity(Vec3(0, -13, 0));
    Level* level = LevelBuilder::Build(0);
    InputState input;
    PlayerController* p = PlayerController::Spawn(Vec3(8, 30, 0), &input, nullptr, true,
                                                  level->GetObject(), Skins::Current());
    input.Set(Ctl::Tuck, true);  // somersaulting: spin, drift and the tuck pose every step
    loop.Frame(Time::FixedDeltaTime);
    for (auto _ : state) {
        // High over the track for the whole measurement: lift the athlete back up.
        if (p->Com().y < 8) {
            state.PauseTiming();
            for (RigidBody* rb : p->Parts()) {
                rb->SetPosition(rb->Position() + Vec3(0, 25, 0));
                rb->SetVelocity(Vec3(0.0f));
            }
            state.ResumeTiming();
        }
        loop.GetScene().RunFixedUpdate();
        loop.Physics().Step(Time::FixedDeltaTime);
    }
}
BENCHMARK(BM_AthleteStepInFlight)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// Standing at the start of track 0: feet on the platform, contacts every step, the standing
// pose held by the drives.
void BM_AthleteStepStanding(benchmark::State& state) {
    Loop loop;
    Time::FixedDeltaTime = GameManager::BaseFixedDt;
    loop.Physics().SetGravity(Vec3(0, -13, 0));
    Level* level = LevelBuilder::Build(0);
    InputState input;
    PlayerController* p = PlayerController::Spawn(level->Spawn, &input, nullptr, false,
                                                  level->GetObject(), Skins::Current());
    for (int i = 0; i < 120; ++i) loop.Frame(Time::FixedDeltaTime);  // settled on its feet
    for (auto _ : state) {
        loop.GetScene().RunFixedUpdate();
        loop.Physics().Step(Time::FixedDeltaTime);
    }
    state.counters["state"] = static_cast<double>(p->State());
}
BENCHMARK(BM_AthleteStepStanding)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw
