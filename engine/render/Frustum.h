#pragma once
// The six planes of a view-projection matrix, for culling axis-aligned boxes.
#include <cmath>

#include "engine/render/Bounds.h"
#include "engine/scene/Math.h"

namespace tw {

struct Frustum {
    Vec4 planes[6];

    explicit Frustum(const Mat4& viewProj) {
        auto row = [&](int r) {
            return Vec4(viewProj[0][r], viewProj[1][r], viewProj[2][r], viewProj[3][r]);
        };
        Vec4 r3 = row(3);
        for (int i = 0; i < 3; ++i) {
            planes[i * 2] = r3 + row(i);
            planes[i * 2 + 1] = r3 - row(i);
        }
    }
    /// False only when the box lies wholly outside one of the planes.
    bool Visible(const Bounds& b) const {
        Vec3 c = b.Center(), e = b.Extents();
        for (const Vec4& p : planes) {
            Vec3 n(p);
            float r = e.x * std::abs(n.x) + e.y * std::abs(n.y) + e.z * std::abs(n.z);
            if (glm::dot(n, c) + p.w + r < 0) return false;
        }
        return true;
    }
};

}  // namespace tw
