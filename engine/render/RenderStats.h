#pragma once

namespace tw {

/// What one frame cost the device. A scene drawn in bands of rows makes more draw calls;
/// its triangles and batches count once, as in one pass.
struct RenderStats {
    int DrawCalls = 0;
    int Triangles = 0;
    /// Renderers drawn in the camera passes (after culling).
    int VisibleRenderers = 0;
    int ShadowCasters = 0;
    int Batches = 0;
};

}  // namespace tw
