/*
 * Puts a recoloured copy ahead of the original vertices in the list, since earlier ones draw
 * beneath. The setters call Changed only for a new value.
 */
#include "engine/ui/Shadow.h"

#include <algorithm>

namespace tw {

void Shadow::SetEffectColor(Color c) {
    if (c == color) return;
    color = c;
    Changed();
}

void Shadow::SetEffectDistance(Vec2 d) {
    if (d == distance) return;
    distance = d;
    Changed();
}

void Shadow::AddCopy(std::vector<UIVertex>& v, size_t start, size_t end, float x, float y) const {
    for (size_t i = start; i < end; ++i) {
        // A copy by value, because push_back may reallocate v and leave a reference into it
        // dangling.
        UIVertex c = v[i];
        c.Position += Vec2(x, y);
        float a = UseGraphicAlpha ? color.a * c.Tint.a : color.a;
        c.Tint = Color(color.r, color.g, color.b, a);
        v.push_back(c);
    }
}

void Shadow::Modify(std::vector<UIVertex>& v) const {
    // The copy goes first so that it draws beneath.
    size_t n = v.size();
    AddCopy(v, 0, n, distance.x, distance.y);
    std::rotate(v.begin(), v.begin() + static_cast<long>(n), v.end());
}

}  // namespace tw
