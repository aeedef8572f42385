#include "engine/Loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/platform/Time.h"

namespace tw {

Loop::Loop() : previous(current) {
    Time::Reset();
    physics = std::make_unique<PhysicsWorld>();
    scene = std::make_unique<Scene>();
    current = this;
}

Loop::~Loop() {
    scene.reset();
    physics.reset();
    // Unlink from the chain of live loops even when not destroyed last.
    if (current == this) {
        current = previous;
    } else {
        for (Loop* l = current; l; l = l->previous)
            if (l->previous == this) {
                l->previous = previous;
                break;
            }
    }
}

void Loop::Frame(float realDt) {
    const auto began = std::chrono::steady_clock::now();
    // A negative or non-finite frame time passes no time (NaN would stall physics for good).
    if (!std::isfinite(realDt) || realDt < 0.0f) realDt = 0.0f;
    Time::UnscaledDeltaTime = realDt;
    Time::RealTime += realDt;
    float scaled = std::min(realDt, Time::MaximumDeltaTime) * std::max(Time::TimeScale, 0.0f);
    double frameTime = Time::GameTime + scaled;

    accumulator += scaled;
    stepsLastFrame = 0;
    // A tiny tolerance keeps a frame of exactly one step from losing it to rounding.
    while (Time::FixedDeltaTime > 0 && accumulator + 1e-7 >= Time::FixedDeltaTime) {
        accumulator -= Time::FixedDeltaTime;
        Time::FixedTime += Time::FixedDeltaTime;
        ++Time::FixedSteps;
        Time::InFixedStep = true;
        Time::DeltaTime = Time::FixedDeltaTime;
        Time::GameTime = Time::FixedTime;
        if (BeforeStep) BeforeStep();
        // Fixed updates read bodies at their simulated pose, not the interpolated one.
        physics->SyncTransforms();
        scene->RunFixedUpdate();
        physics->Step(Time::FixedDeltaTime);
        Time::InFixedStep = false;
        ++stepsLastFrame;
    }
    if (accumulator < 0) accumulator = 0;

    Time::DeltaTime = scaled;
    Time::GameTime = frameTime;
    physics->Interpolate(
        Time::FixedDeltaTime > 0 ? static_cast<float>(accumulator / Time::FixedDeltaTime) : 1.0f);
    scene->RunUpdate();
    scene->RunLateUpdate();
    if (Render) Render();
    scene->RunAfterRender();
    scene->FlushDestroyed();
    ++Time::FrameCount;
    Time::LastFrameWork =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

}  // namespace tw
