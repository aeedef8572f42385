#pragma once
// Axis-aligned box, used for culling and for the shadow volume.
#include <algorithm>

#include "engine/scene/Math.h"

namespace tw {

struct Bounds {
    Vec3 Min{0.0f};
    Vec3 Max{0.0f};

    Vec3 Center() const { return (Min + Max) * 0.5f; }
    Vec3 Size() const { return Max - Min; }
    Vec3 Extents() const { return (Max - Min) * 0.5f; }

    void Encapsulate(Vec3 p) {
        Min = glm::min(Min, p);
        Max = glm::max(Max, p);
    }
    /// The box around this box after transforming it by m (affine).
    Bounds Transformed(const Mat4& m) const {
        Vec3 c = Vec3(m * Vec4(Center(), 1.0f));
        Vec3 e = Extents();
        Vec3 r(0.0f);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r[i] += std::abs(m[j][i]) * e[j];
        return {c - r, c + r};
    }
};

}  // namespace tw
