#pragma once
#include <cstddef>
#include <memory>

#include "engine/scene/Ref.h"

namespace tw {

class Object;
class Scene;
struct Contact;

/// Behaviour attached to an Object. Callbacks run in creation order across the scene.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    Object* GetObject() const { return object; }
    bool Enabled() const { return enabled; }
    void SetEnabled(bool on);
    /// Enabled and its object active in the hierarchy (and not destroyed).
    bool IsActiveAndEnabled() const { return live; }
    bool IsDestroying() const { return destroying; }
    std::shared_ptr<Life> LifeToken() const { return life; }

    template <class T>
    T* Get() const;

    // Lifecycle. Awake runs once when the component is added; Start before its first update.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnAfterRender() {}
    virtual void OnDestroy() {}

    // Physics reports, delivered to every component of the object owning the rigid body or
    // collider: once when a contact begins and on every physics step it persists.
    virtual void OnContactEnter(const Contact&) {}
    virtual void OnContactStay(const Contact&) {}
    virtual void OnContactExit(const Contact&) {}

private:
    friend class Object;
    friend class Scene;

    void RefreshLive();

    Object* object = nullptr;
    bool enabled = true;
    bool live = false;
    bool started = false;
    bool destroying = false;
    size_t orderSlot = 0;  // index in the scene's callback order
    size_t startSlot = 0;  // index in the scene's not-yet-started list
    std::shared_ptr<Life> life = std::make_shared<Life>();
};

}  // namespace tw
