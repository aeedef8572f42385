#pragma once
// Weak handle to a scene object or component: tells whether the target still exists.
#include <memory>

namespace tw {

/// Shared liveness flag. Objects and components hold one; handles watch it.
struct Life {
    bool alive = true;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) : ptr(p) {  // NOLINT(google-explicit-constructor): handles read like pointers
        if (p) life = p->LifeToken();
    }

    /// The target, or null once it was destroyed (immediately or at the end of its frame).
    T* Get() const {
        auto l = life.lock();
        return l && l->alive ? ptr : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    T* ptr = nullptr;
    std::weak_ptr<Life> life;
};

}  // namespace tw
