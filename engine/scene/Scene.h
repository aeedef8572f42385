#pragma once
// Owns every object and runs component callbacks in creation order.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Object.h"

namespace tw {

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The scene most recently constructed and still alive.
    static Scene* Current() { return current; }

    Object* Create(std::string name, Object* parent = nullptr);
    /// Destroys at the end of the frame; the object reads as existing until then.
    void Destroy(Object* o);
    void Destroy(Component* c);
    void DestroyImmediate(Object* o);
    void DestroyImmediate(Component* c);

    // The loop calls these in frame order. Every component that has not started yet starts
    // (in creation order) before the first fixed or per-frame update it takes part in.
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void RunAfterRender();
    /// Carries out the deferred destroys of this frame.
    void FlushDestroyed();

    /// First object with this name (depth-first over roots), or null.
    Object* Find(std::string_view name) const;
    /// Top-level objects in creation order.
    std::vector<Object*> Roots() const;
    size_t ObjectCount() const { return objects.size(); }

    /// Every live component of type T, in creation order.
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : order)
            if (c && !c->destroying && (includeInactive || c->live))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    template <class T>
    T* FindAny(bool includeInactive = false) const {
        for (Component* c : order)
            if (c && !c->destroying && (includeInactive || c->live))
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }

private:
    friend class Object;
    friend class Component;

    void Register(Component* c);
    void Unregister(Component* c);
    template <class F>
    void Each(F&& f);
    void Compact();
    void ClearSlot(Component* c);
    void RunStarts();
    void CollectSubtree(Object* o, std::vector<Object*>& out);

    static inline Scene* current = nullptr;
    Scene* previous = nullptr;

    std::vector<std::unique_ptr<Object>> objects;
    std::vector<Component*> order;  // creation order; null where removed
    // Components not started yet, in creation order (null where removed): the passes look
    // only here for Starts instead of over every component of the scene.
    std::vector<Component*> unstarted;
    int startPass = 0;
    std::vector<Ref<Object>> pendingObjects;
    std::vector<Ref<Component>> pendingComponents;
    uint64_t lastSerial = 0;
    int iterating = 0;
    size_t holes = 0;  // nulls in order, squeezed out once they are half of it
    bool tearingDown = false;
};

}  // namespace tw
