/*
 * Appends four copies behind the n original vertices, then rotates the list so the originals come
 * last and draw on top.
 */
#include "engine/ui/Outline.h"

#include <algorithm>

namespace tw {

void Outline::Modify(std::vector<UIVertex>& v) const {
    size_t n = v.size();
    AddCopy(v, 0, n, distance.x, distance.y);
    AddCopy(v, 0, n, distance.x, -distance.y);
    AddCopy(v, 0, n, -distance.x, distance.y);
    AddCopy(v, 0, n, -distance.x, -distance.y);
    std::rotate(v.begin(), v.begin() + static_cast<long>(n), v.end());
}

}  // namespace tw
