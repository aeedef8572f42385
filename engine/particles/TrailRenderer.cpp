/*
 * Turns the recorded path of a moving object into a strip of triangles that faces the camera.
 * Record trims and extends the point list, and PrepareForCamera rebuilds the strip from that list
 * and uploads it. One mesh serves all cameras, so it holds the ribbon of the camera prepared last.
 * Recording and building both take the time from Now, so ages stay consistent when Clock replaces
 * game time.
 */
#include "engine/particles/TrailRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/platform/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"

namespace tw {

TrailRenderer::TrailRenderer() : mesh(std::make_shared<Mesh>()) {
    mesh->Name = "Trail";
    mesh->Dynamic = true;
    CastShadows = false;
    ReceiveShadows = false;
}

namespace {
// Room is made in steps of this many points, so a ribbon that varies in length from frame to
// frame soon stops growing its arrays.
constexpr size_t RoomStep = 32;
// Rounds up with at least one place to spare: 31 points give 32, 32 give 64.
size_t Room(size_t points) {
    return (points / RoomStep + 1) * RoomStep;
}
}  // namespace

void TrailRenderer::PrepareForCamera(const Camera& camera) {
    geometry.Clear();
    // The extra point is the live head that BuildRibbon adds while emitting.
    size_t room = Room(points.size() + 1);
    geometry.Reserve(static_cast<int>(2 * room), static_cast<int>(2 * room));
    BuildRibbon(camera.GetObject()->Position(), geometry);
    ParticleSystemRenderer::Upload(geometry, *mesh);
}

void TrailRenderer::Record() {
    double now = Now();
    double life = std::max(Time, 0.0f);
    if (points.capacity() < RoomStep) points.reserve(RoomStep);
    // Points are appended in time order, so the expired ones sit at the front and the search can
    // stop at the first live one.
    auto expired = std::find_if(points.begin(), points.end(),
                                [&](const Point& p) { return now - p.Time <= life; });
    points.erase(points.begin(), expired);
    if (!Emitting) return;
    Vec3 pos = GetObject()->Position();
    if (points.empty() || glm::distance(points.back().Position, pos) >= MinVertexDistance)
        points.push_back({pos, now});
}

void TrailRenderer::BuildRibbon(Vec3 cameraPosition, SpriteGeometry& out) const {
    if (!(Time > 0.0f)) return;
    double now = Now();
    line.clear();
    line.reserve(Room(points.size() + 1));
    if (Emitting) line.push_back({GetObject()->Position(), 0.0f});
    for (auto it = points.rbegin(); it != points.rend(); ++it) {
        // A point recorded at the head's own position would make a segment without length or
        // direction, so it is skipped.
        if (!line.empty() && glm::distance(line.back().p, it->Position) < 1e-5f) continue;
        line.push_back({it->Position, Clamp01(static_cast<float>((now - it->Time) / Time))});
    }
    if (line.size() < 2) return;

    auto base = static_cast<uint32_t>(out.Positions.size());
    Vec3 lastSide(0, 1, 0);
    for (size_t i = 0; i < line.size(); ++i) {
        Vec3 a = line[i > 0 ? i - 1 : i].p;
        Vec3 b = line[i + 1 < line.size() ? i + 1 : i].p;
        Vec3 side = glm::cross(b - a, cameraPosition - line[i].p);
        float len = glm::length(side);
        // Seen end-on the ribbon has no good side; keep the neighbour's.
        side = len > 1e-8f ? side / len : lastSide;
        lastSide = side;
        float half = 0.5f * WidthCurve.Evaluate(line[i].u);
        Color c = ColorGradient.Evaluate(line[i].u);
        out.AddVertex(line[i].p - side * half, {line[i].u, 0.0f}, c);
        out.AddVertex(line[i].p + side * half, {line[i].u, 1.0f}, c);
    }
    // Three line points make vertices 0 to 5 and triangles (0,1,3), (0,3,2), (2,3,5), (2,5,4),
    // shifted by what the buffer already held.
    for (uint32_t i = 0; i + 1 < line.size(); ++i) {
        uint32_t v = base + 2 * i;
        out.AddTriangle(v, v + 1, v + 3);
        out.AddTriangle(v, v + 3, v + 2);
    }
}

}  // namespace tw
