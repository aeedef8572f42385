#pragma once
// Small multicast delegate. Handlers added or removed while the event runs take effect for the
// next invocation; a handler removed mid-invocation is not called afterwards.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tw {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = int;

    Event() = default;
    // A copy gets its own list of the same handlers; it never shares one with the original.
    Event(const Event& o) : slots(CopySlots(o)), lastToken(o.lastToken) {}
    Event& operator=(const Event& o) {
        if (this != &o) {
            slots = CopySlots(o);
            lastToken = o.lastToken;
        }
        return *this;
    }

    Token Add(Handler h) {
        Token t = ++lastToken;
        slots->push_back({t, std::make_shared<Handler>(std::move(h))});
        return t;
    }

    void Remove(Token t) {
        for (auto& s : *slots)
            if (s.token == t) s.token = 0;
        Compact();
    }

    void Clear() {
        for (auto& s : *slots) s.token = 0;
        Compact();
    }

    int Count() const {
        int n = 0;
        for (auto& s : *slots) n += s.token != 0;
        return n;
    }

    void Invoke(Args... args) const {
        // Hold the list alive and iterate the entries present at the start.
        auto list = slots;
        ++running;
        size_t n = list->size();
        for (size_t i = 0; i < n; ++i) {
            if ((*list)[i].token == 0) continue;
            // Held by a counted handle, not copied: a handler may remove itself or add others
            // (moving the list), and copying a large one would allocate on every call.
            std::shared_ptr<Handler> h = (*list)[i].handler;
            (*h)(args...);
        }
        --running;
        const_cast<Event*>(this)->Compact();
    }

    void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

private:
    struct Slot {
        Token token;
        std::shared_ptr<Handler> handler;
    };

    static std::shared_ptr<std::vector<Slot>> CopySlots(const Event& o) {
        auto list = std::make_shared<std::vector<Slot>>();
        for (auto& s : *o.slots)
            if (s.token != 0) list->push_back({s.token, std::make_shared<Handler>(*s.handler)});
        return list;
    }

    void Compact() {
        if (running > 0) return;
        std::erase_if(*slots, [](const Slot& s) { return s.token == 0; });
    }

    std::shared_ptr<std::vector<Slot>> slots = std::make_shared<std::vector<Slot>>();
    Token lastToken = 0;
    mutable int running = 0;
};

}  // namespace tw
