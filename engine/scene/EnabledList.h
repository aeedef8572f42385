#pragma once
// A process-wide list of the enabled components of one kind (cameras, lights, renderers),
// kept by the components in OnEnable / OnDisable. Removal swaps with the last entry, so the
// order is not stable; each member keeps its index in `slot`.
#include <vector>

namespace tw {

template <class T>
class EnabledList {
public:
    static const std::vector<T*>& All() { return List(); }

    static void Add(T* item, int& slot) {
        if (slot >= 0) return;
        slot = static_cast<int>(List().size());
        List().push_back(item);
    }

    /// slotOf reads a member's slot, so the moved last entry learns its new place.
    template <class SlotOf>
    static void Remove(int& slot, SlotOf slotOf) {
        if (slot < 0) return;
        auto& list = List();
        T* moved = list.back();
        list[static_cast<size_t>(slot)] = moved;
        slotOf(moved) = slot;
        list.pop_back();
        slot = -1;
    }

private:
    // Never destroyed: components may unregister during static destruction.
    static std::vector<T*>& List() {
        static auto* list = new std::vector<T*>();
        return *list;
    }
};

}  // namespace tw
