#pragma once
// A named node of the scene tree: transform, activation and components.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Math.h"
#include "engine/scene/Ref.h"

namespace tw {

class Scene;

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    std::string name;
    /// Free-form label ("MainCamera" and the like).
    std::string tag;

    Scene* GetScene() const { return scene; }
    std::shared_ptr<Life> LifeToken() const { return life; }
    bool IsDestroying() const { return destroying; }

    // --- hierarchy ---
    Object* Parent() const { return parent; }
    const std::vector<Object*>& Children() const { return children; }
    /// Re-parents; with worldStays the world pose is kept, else the local pose.
    void SetParent(Object* newParent, bool worldStays = true);
    Object* FindChild(std::string_view childName) const;
    /// Position among the parent's children (draw order of interface elements).
    int SiblingIndex() const;
    /// Moves this object to index i among its siblings (clamped); the others keep their order.
    void SetSiblingIndex(int i);
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    Object* Root();

    // --- transform ---
    Vec3 LocalPosition() const { return localPosition; }
    Quat LocalRotation() const { return localRotation; }
    Vec3 LocalScale() const { return localScale; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    void SetLocalEuler(Vec3 degrees) { SetLocalRotation(Euler(degrees)); }

    Vec3 Position() const;
    Quat Rotation() const;
    /// Product of the scales up the tree (ignores skew from rotated non-uniform parents).
    Vec3 LossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetPositionAndRotation(Vec3 p, Quat q);
    void SetEuler(Vec3 degrees) { SetRotation(Euler(degrees)); }

    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const;
    Vec3 TransformPoint(Vec3 p) const;
    Vec3 InverseTransformPoint(Vec3 p) const;
    Vec3 TransformDirection(Vec3 d) const { return Rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return glm::inverse(Rotation()) * d; }
    Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
    Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }
    Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
    void Rotate(Vec3 eulerDegrees);  // about the local axes
    void Translate(Vec3 delta) { SetPosition(Position() + delta); }
    /// Grows whenever this object's world transform may have changed (own or an ancestor's).
    uint64_t TransformStamp() const { return stamp; }

    // --- activation ---
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool on);

    // --- components ---
    /// Awake runs at once, then OnEnable when active. Null if Awake destroyed the component.
    template <class T, class... A>
    T* Add(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        return Attach(std::move(c)) ? raw : nullptr;
    }
    template <class T>
    T* Get() const {
        for (auto& c : components)
            if (!c->destroying)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetAll() const {
        std::vector<T*> out;
        for (auto& c : components)
            if (!c->destroying)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// This object's component of type T, else the nearest ancestor's.
    template <class T>
    T* GetInParent() const {
        for (const Object* o = this; o; o = o->parent)
            if (T* t = o->Get<T>()) return t;
        return nullptr;
    }
    /// Depth-first over this object and its descendants.
    template <class T>
    T* GetInChildren(bool includeInactive = true) const {
        if (!includeInactive && !activeInHierarchy) return nullptr;
        if (T* t = Get<T>()) return t;
        for (Object* ch : children)
            if (T* t = ch->GetInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetAllInChildren(std::vector<T*>& out, bool includeInactive = true) const {
        if (!includeInactive && !activeInHierarchy) return;
        for (T* t : GetAll<T>()) out.push_back(t);
        for (Object* ch : children) ch->GetAllInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

private:
    friend class Scene;
    friend class Component;
    Object(Scene* s, std::string n);

    /// False when the component destroyed itself in Awake.
    bool Attach(std::unique_ptr<Component> c);
    void MarkDirty();
    void RefreshActive();
    void UpdateWorld() const;

    Scene* scene;
    Object* parent = nullptr;
    std::vector<Object*> children;
    std::vector<std::unique_ptr<Component>> components;

    Vec3 localPosition{0.0f};
    Quat localRotation{1, 0, 0, 0};
    Vec3 localScale{1.0f};
    mutable Mat4 world{1.0f};
    mutable Quat worldRotation{1, 0, 0, 0};
    mutable bool dirty = true;
    uint64_t stamp = 0;

    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool destroying = false;
    size_t slot = 0;      // index in the scene's object list
    uint64_t serial = 0;  // creation order within the scene
    std::shared_ptr<Life> life = std::make_shared<Life>();
};

template <class T>
T* Component::Get() const {
    return object ? object->Get<T>() : nullptr;
}

}  // namespace tw
