#pragma once

namespace tw {

/// What one frame cost the device.
struct RenderStats {
    int DrawCalls = 0;
    int Triangles = 0;
    /// Renderers drawn in the camera passes (after culling).
    int VisibleRenderers = 0;
    int ShadowCasters = 0;
    int Batches = 0;
};

}  // namespace tw
