#pragma once
// A cheap smooth vector field for the noise module: value noise on a unit lattice with
// quintic blending, three independent components per lattice corner, each in -1..1.
// Costs a few tens of nanoseconds per sample (gradient noise in four dimensions costs over a
// microsecond, too much for a thousand particles a frame on a phone).
#include "engine/scene/Math.h"

namespace tw {

class ParticleNoise {
public:
    static Vec3 Sample(Vec3 p);
};

}  // namespace tw
