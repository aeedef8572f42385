#include "engine/scene/Scene.h"

#include <algorithm>

namespace tw {

Scene::Scene() : previous(current) {
    current = this;
}

Scene::~Scene() {
    tearingDown = true;
    // Handles, not pointers: one root's OnDestroy may take another root down with it.
    std::vector<Ref<Object>> roots;
    for (Object* r : Roots()) roots.push_back(r);
    for (auto& r : roots)
        if (Object* o = r.Get()) DestroyImmediate(o);
    // Whatever the callbacks created meanwhile.
    while (!objects.empty()) DestroyImmediate(objects.back()->Root());
    // Unlink from the chain of live scenes even when not destroyed last.
    if (current == this) {
        current = previous;
    } else {
        for (Scene* s = current; s; s = s->previous)
            if (s->previous == this) {
                s->previous = previous;
                break;
            }
    }
}

Object* Scene::Create(std::string name, Object* parent) {
    auto o = std::unique_ptr<Object>(new Object(this, std::move(name)));
    Object* raw = o.get();
    raw->slot = objects.size();
    raw->serial = ++lastSerial;
    objects.push_back(std::move(o));
    if (parent) raw->SetParent(parent, false);
    raw->activeInHierarchy = raw->activeSelf && (!parent || parent->ActiveInHierarchy());
    return raw;
}

std::vector<Object*> Scene::Roots() const {
    std::vector<Object*> out;
    for (auto& o : objects)
        if (!o->parent) out.push_back(o.get());
    // The object list is reordered by removals; creation order is the stable one.
    std::sort(out.begin(), out.end(), [](Object* a, Object* b) { return a->serial < b->serial; });
    return out;
}

namespace {
Object* FindIn(Object* o, std::string_view name) {
    if (o->IsDestroying()) return nullptr;
    if (o->name == name) return o;
    for (Object* ch : o->Children())
        if (Object* hit = FindIn(ch, name)) return hit;
    return nullptr;
}
}  // namespace

Object* Scene::Find(std::string_view name) const {
    for (Object* r : Roots())
        if (Object* hit = FindIn(r, name)) return hit;
    return nullptr;
}

void Scene::Register(Component* c) {
    c->orderSlot = order.size();
    order.push_back(c);
    c->startSlot = unstarted.size();
    unstarted.push_back(c);
}

void Scene::ClearSlot(Component* c) {
    size_t s = c->orderSlot;
    if (s < order.size() && order[s] == c) {
        order[s] = nullptr;
        ++holes;
    }
    if (size_t u = c->startSlot; u < unstarted.size() && unstarted[u] == c) unstarted[u] = nullptr;
}

void Scene::Unregister(Component* c) {
    ClearSlot(c);
    Compact();
}

void Scene::Compact() {
    // Squeezing only once holes make up half the list keeps every removal O(1) on average,
    // so destroying a tree costs its size, not its size times the scene's.
    if (iterating > 0 || holes == 0 || holes * 2 < order.size()) return;
    size_t kept = 0;
    for (Component* c : order)
        if (c) {
            c->orderSlot = kept;
            order[kept++] = c;
        }
    order.resize(kept);
    holes = 0;
}

template <class F>
void Scene::Each(F&& f) {
    ++iterating;
    // Components added during the pass join the next pass.
    size_t n = order.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = order[i];
        if (c && c->live && !c->destroying) f(c);
    }
    --iterating;
    Compact();
}

void Scene::RunStarts() {
    if (unstarted.empty()) return;
    // Nothing is touched after Start returns: it may have destroyed its own component.
    // Components added meanwhile wait for the next pass, as in every other pass.
    ++startPass;
    size_t n = unstarted.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = unstarted[i];
        if (!c || !c->live || c->destroying || c->started) continue;
        unstarted[i] = nullptr;
        c->started = true;
        c->Start();
    }
    if (--startPass > 0) return;
    // Squeeze out the started and the removed; the inactive keep waiting, in order.
    size_t kept = 0;
    for (Component* c : unstarted)
        if (c) {
            c->startSlot = kept;
            unstarted[kept++] = c;
        }
    unstarted.resize(kept);
}

void Scene::RunFixedUpdate() {
    RunStarts();
    Each([](Component* c) {
        if (c->started) c->FixedUpdate();
    });
}

void Scene::RunUpdate() {
    RunStarts();
    Each([](Component* c) {
        if (c->started) c->Update();
    });
}

void Scene::RunLateUpdate() {
    Each([](Component* c) {
        if (c->started) c->LateUpdate();
    });
}

void Scene::RunAfterRender() {
    Each([](Component* c) {
        if (c->started) c->OnAfterRender();
    });
}

void Scene::Destroy(Object* o) {
    if (!o || o->destroying) return;
    pendingObjects.push_back(o);
}

void Scene::Destroy(Component* c) {
    if (!c || c->destroying) return;
    pendingComponents.push_back(c);
}

void Scene::FlushDestroyed() {
    // Destroys may queue further destroys; run until quiet.
    while (!pendingObjects.empty() || !pendingComponents.empty()) {
        auto comps = std::move(pendingComponents);
        pendingComponents.clear();
        for (auto& r : comps)
            if (Component* c = r.Get()) DestroyImmediate(c);
        auto objs = std::move(pendingObjects);
        pendingObjects.clear();
        for (auto& r : objs)
            if (Object* o = r.Get()) DestroyImmediate(o);
    }
}

void Scene::DestroyImmediate(Component* c) {
    if (!c || c->destroying) return;
    Object* o = c->object;
    c->destroying = true;
    c->RefreshLive();  // OnDisable when it was live
    c->OnDestroy();
    c->life->alive = false;
    Unregister(c);
    auto it = std::find_if(o->components.begin(), o->components.end(),
                           [c](auto& p) { return p.get() == c; });
    if (it != o->components.end()) o->components.erase(it);
}

void Scene::CollectSubtree(Object* o, std::vector<Object*>& out) {
    out.push_back(o);
    for (Object* ch : o->children) CollectSubtree(ch, out);
}

void Scene::DestroyImmediate(Object* o) {
    if (!o || o->destroying) return;
    std::vector<Object*> subtree;
    CollectSubtree(o, subtree);
    for (Object* x : subtree) x->destroying = true;
    // Disable everything first, then destroy, parents before children.
    for (Object* x : subtree) {
        x->activeInHierarchy = false;
        for (size_t i = 0; i < x->components.size(); ++i) {
            Component* c = x->components[i].get();
            c->destroying = true;
            c->RefreshLive();
        }
    }
    for (Object* x : subtree)
        for (size_t i = 0; i < x->components.size(); ++i) {
            Component* c = x->components[i].get();
            c->OnDestroy();
            c->life->alive = false;
        }
    // Objects created under the dying tree by those callbacks die with it.
    for (Object* x : subtree) {
        std::vector<Object*> late;
        for (Object* ch : x->children)
            if (!ch->destroying) late.push_back(ch);
        for (Object* ch : late) DestroyImmediate(ch);
    }
    for (Object* x : subtree) {
        x->life->alive = false;
        for (auto& c : x->components) ClearSlot(c.get());
    }
    if (o->parent) std::erase(o->parent->children, o);
    o->parent = nullptr;
    // Free children before parents so no child outlives a parent pointer.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        Object* x = *it;
        x->components.clear();
        x->children.clear();
        size_t s = x->slot;
        if (s != objects.size() - 1) {
            std::swap(objects[s], objects.back());
            objects[s]->slot = s;
        }
        objects.pop_back();
    }
    Compact();
}

}  // namespace tw
