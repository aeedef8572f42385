#pragma once
// A ribbon behind a moving object. While emitting it records the object's world position
// whenever it has moved at least MinVertexDistance from the last recorded point; points older
// than Time seconds of game time drop off. The ribbon runs from the object (0) to the oldest
// point (1) by age, so width and colour are read at age / Time and the tail thins away
// smoothly instead of popping.
#include <memory>
#include <optional>
#include <vector>

#include "engine/particles/ParticleCurve.h"
#include "engine/particles/ParticleGradient.h"
#include "engine/particles/SpriteGeometry.h"
#include "engine/platform/Time.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace tw {

/// Drawn with its material (the effects' sprite material, or the default one when it has
/// none); the ribbon is rebuilt in world space for each camera and never batched.
class TrailRenderer : public Renderer {
public:
    struct Point {
        Vec3 Position;
        /// Game time it was recorded at.
        double Time;
    };

    /// Seconds a point lives.
    float Time = 5.0f;
    /// Metres the object must move before a new point is recorded.
    float MinVertexDistance = 0.1f;
    /// Width in metres from the head (0) to the tail (1).
    ParticleCurve WidthCurve = 1.0f;
    ParticleGradient ColorGradient;
    /// When off no points are recorded and the ribbon no longer reaches to the object; the
    /// recorded ones still age away.
    bool Emitting = true;
    /// The clock points are stamped and aged with; none: game time. Whoever poses the object
    /// while the game is frozen (the replay) advances its own clock here, or the frozen game
    /// time would keep every point forever.
    std::optional<double> Clock;

    TrailRenderer();

    /// Forgets every point.
    void Clear() { points.clear(); }
    /// Recorded points, oldest first.
    const std::vector<Point>& Points() const { return points; }

    /// Records the object's position now (if far enough from the last point) and drops the
    /// expired points. LateUpdate calls it each frame.
    void Record();
    /// Appends a ribbon that turns its face to the camera at cameraPosition: two vertices per
    /// point, u from 0 at the head to 1 at the tail, v 0 and 1 across.
    void BuildRibbon(Vec3 cameraPosition, SpriteGeometry& out) const;

    void LateUpdate() override { Record(); }

    const Mesh* RenderMesh() const override { return mesh.get(); }
    Mat4 RenderMatrix() const override { return Mat4(1.0f); }
    void PrepareForCamera(const Camera& camera) override;
    bool Batchable() const override { return false; }

private:
    double Now() const { return Clock ? *Clock : tw::Time::GameTime; }

    struct LinePoint {
        Vec3 p;
        float u;
    };
    std::vector<Point> points;
    mutable std::vector<LinePoint> line;  // BuildRibbon's scratch, kept for its room
    std::shared_ptr<Mesh> mesh;
    SpriteGeometry geometry;
};

}  // namespace tw
