/*
 * Keeps nodes of a scene tree, with cached world transforms and an inherited active state.
 * Transform setters write local values and call MarkDirty, which flags the whole subtree;
 * UpdateWorld rebuilds the world matrix and rotation later, when a getter asks. A change of parent
 * or of the own flag goes through RefreshActive, which runs component callbacks and so must expect
 * objects to vanish while it works.
 */
#include "engine/scene/Object.h"

#include <algorithm>
#include <array>
#include <span>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/Scene.h"

namespace tw {

namespace {
// One counter for all objects, so no two of them hold the same stamp.
uint64_t nextStamp = 0;
}

Object::Object(Scene* s, std::string n) : name(std::move(n)), scene(s), stamp(++nextStamp) {}

Object::~Object() {
    // A token held elsewhere, as in RefreshActive, can outlive the object, so the flag must be
    // cleared as well as released.
    life->alive = false;
}

Object* Object::Root() {
    Object* o = this;
    while (o->parent) o = o->parent;
    return o;
}

Object* Object::FindChild(std::string_view childName) const {
    for (Object* ch : children)
        if (ch->name == childName && !ch->destroying) return ch;
    return nullptr;
}

int Object::SiblingIndex() const {
    if (!parent) return 0;
    auto& v = parent->children;
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

// The index counts the siblings without this object: moving A to 1 in A, B, C first leaves B, C
// and then gives B, A, C.
void Object::SetSiblingIndex(int i) {
    if (!parent) return;
    auto& v = parent->children;
    std::erase(v, this);
    i = std::clamp(i, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + i, this);
}

void Object::SetParent(Object* newParent, bool worldStays) {
    if (newParent == parent || newParent == this) return;
    for (Object* p = newParent; p; p = p->parent)
        if (p == this) return;  // would make a cycle
    // The world pose must be read before the parent changes, since these getters go through the
    // parent link.
    Vec3 wp = Position();
    Quat wr = Rotation();
    Vec3 ws = LossyScale();
    if (parent) std::erase(parent->children, this);
    parent = newParent;
    if (parent) parent->children.push_back(this);
    if (worldStays) {
        if (parent) {
            Vec3 ps = parent->LossyScale();
            localPosition = parent->InverseTransformPoint(wp);
            localRotation = glm::normalize(glm::inverse(parent->Rotation()) * wr);
            // Undoes the parent's scale per axis: world 6 under a parent of 2 gives local 3. A
            // parent axis of 0 gives 0 instead of dividing by it.
            localScale = Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0,
                              ps.z != 0 ? ws.z / ps.z : 0);
        } else {
            localPosition = wp;
            localRotation = wr;
            localScale = ws;
        }
    }
    // Needed even when the world pose is kept, because the cached values were built from the old
    // parent.
    MarkDirty();
    RefreshActive();
}

void Object::SetLocalPosition(Vec3 p) {
    localPosition = p;
    MarkDirty();
}
void Object::SetLocalRotation(Quat q) {
    localRotation = q;
    MarkDirty();
}
void Object::SetLocalScale(Vec3 s) {
    localScale = s;
    MarkDirty();
}

// Descends even into nodes that are already dirty, so that descendants get a new stamp for each
// change. A clean node therefore has only clean ancestors, which lets UpdateWorld trust its own
// flag alone.
void Object::MarkDirty() {
    dirty = true;
    stamp = ++nextStamp;
    for (Object* ch : children) ch->MarkDirty();
}

void Object::UpdateWorld() const {
    if (!dirty) return;
    Mat4 local = glm::translate(Mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                 glm::scale(Mat4(1.0f), localScale);
    if (parent) {
        world = parent->LocalToWorld() * local;
        // Rotation is composed from quaternions because the matrix also carries scale; normalizing
        // stops rounding errors from growing down the tree.
        worldRotation = glm::normalize(parent->Rotation() * localRotation);
    } else {
        world = local;
        worldRotation = localRotation;
    }
    dirty = false;
}

const Mat4& Object::LocalToWorld() const {
    UpdateWorld();
    return world;
}

Mat4 Object::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

Vec3 Object::Position() const {
    return Vec3(LocalToWorld()[3]);
}

Quat Object::Rotation() const {
    UpdateWorld();
    return worldRotation;
}

Vec3 Object::LossyScale() const {
    Vec3 s = localScale;
    for (Object* p = parent; p; p = p->parent) s *= p->localScale;
    return s;
}

Vec3 Object::TransformPoint(Vec3 p) const {
    return Vec3(LocalToWorld() * Vec4(p, 1.0f));
}

Vec3 Object::InverseTransformPoint(Vec3 p) const {
    return Vec3(WorldToLocal() * Vec4(p, 1.0f));
}

void Object::SetPosition(Vec3 p) {
    localPosition = parent ? parent->InverseTransformPoint(p) : p;
    MarkDirty();
}

void Object::SetRotation(Quat q) {
    localRotation = parent ? glm::normalize(glm::inverse(parent->Rotation()) * q) : q;
    MarkDirty();
}

void Object::SetPositionAndRotation(Vec3 p, Quat q) {
    SetPosition(p);
    SetRotation(q);
}

void Object::Rotate(Vec3 eulerDegrees) {
    SetLocalRotation(localRotation * Euler(eulerDegrees));
}

// Under an inactive parent this only records the flag; RefreshActive applies it once the parent is
// active.
void Object::SetActive(bool on) {
    if (activeSelf == on) return;
    activeSelf = on;
    RefreshActive();
}

void Object::RefreshActive() {
    bool want = activeSelf && (!parent || parent->activeInHierarchy) && !destroying;
    // Snapshots and a liveness check: an OnEnable/OnDisable may add or destroy components,
    // siblings or this very object.
    // The snapshots of a small object live on the stack: showing or hiding one allocates
    // nothing.
    constexpr size_t Inline = 8;
    // This copy keeps the flag readable after the object itself has been freed by a callback.
    std::shared_ptr<Life> token = life;
    if (want != activeInHierarchy) {
        // Set before the callbacks, so that code they run already sees the new state.
        activeInHierarchy = want;
        std::array<Ref<Component>, Inline> few;
        std::vector<Ref<Component>> many;
        std::span<Ref<Component>> comps;
        if (components.size() <= Inline) {
            for (size_t i = 0; i < components.size(); ++i) few[i] = components[i].get();
            comps = std::span(few.data(), components.size());
        } else {
            many.assign(components.size(), Ref<Component>());
            for (size_t i = 0; i < components.size(); ++i) many[i] = components[i].get();
            comps = many;
        }
        for (auto& r : comps) {
            if (!token->alive) return;
            if (Component* c = r.Get()) c->RefreshLive();
        }
    }
    if (!token->alive) return;
    std::array<Ref<Object>, Inline> few;
    std::vector<Ref<Object>> many;
    std::span<Ref<Object>> kids;
    if (children.size() <= Inline) {
        for (size_t i = 0; i < children.size(); ++i) few[i] = children[i];
        kids = std::span(few.data(), children.size());
    } else {
        many.assign(children.begin(), children.end());
        kids = many;
    }
    for (auto& k : kids) {
        if (!token->alive) return;
        // A child that a callback moved elsewhere is skipped, since SetParent has already
        // refreshed it under its new parent.
        if (Object* ch = k.Get(); ch && ch->parent == this) ch->RefreshActive();
    }
}

bool Object::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object = this;
    components.push_back(std::move(c));
    // Registering before Awake puts this component ahead of those its Awake adds.
    scene->Register(raw);
    std::shared_ptr<Life> token = raw->life;  // Awake may destroy it at once
    raw->Awake();
    if (!token->alive) return false;
    if (!raw->destroying) raw->RefreshLive();
    // RefreshLive may run OnEnable, which can destroy the component too, so the flag is read
    // again.
    return token->alive;
}

}  // namespace tw
