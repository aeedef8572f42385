#pragma once
// Placeholder until the Bullet world lands: the loop's view of physics.
namespace tw {

class PhysicsWorld {
public:
    static PhysicsWorld* Current() { return current; }
    PhysicsWorld() : previous(current) { current = this; }
    ~PhysicsWorld() {
        if (current == this) current = previous;
    }
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// One fixed step of dt game seconds.
    void Step(float) {}
    /// Places interpolated bodies at alpha (0..1) between their last two physics states.
    void Interpolate(float) {}
    int BodyCount() const { return 0; }

private:
    static inline PhysicsWorld* current = nullptr;
    PhysicsWorld* previous = nullptr;
};

}  // namespace tw
