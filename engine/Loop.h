#pragma once
// One scene, one physics world and the frame order that drives them:
// fixed steps from the scaled-time accumulator (components' fixed updates, then the physics
// step with its contact reports), per-frame updates, late updates, render, after-render
// callbacks, deferred destroys.
#include <functional>
#include <memory>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"

namespace tw {

class Loop {
public:
    Loop();
    ~Loop();
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    static Loop* Current() { return current; }

    Scene& GetScene() { return *scene; }
    PhysicsWorld& Physics() { return *physics; }

    /// Runs one frame that lasted realDt seconds of real time.
    void Frame(float realDt);
    /// Fixed steps run in the last Frame().
    int StepsLastFrame() const { return stepsLastFrame; }

    /// Called between late updates and after-render callbacks (the renderer hooks in here).
    std::function<void()> Render;
    /// Called at the start of every fixed step, before any component's fixed update: what
    /// must happen on a step boundary whatever the components do within the step.
    std::function<void()> BeforeStep;

private:
    static inline Loop* current = nullptr;
    Loop* previous = nullptr;
    // Physics outlives the scene's components: bodies unregister from it when destroyed.
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<Scene> scene;
    double accumulator = 0;
    int stepsLastFrame = 0;
};

}  // namespace tw
