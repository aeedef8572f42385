#pragma once
// A perspective camera. It looks along its object's +z with +x to the right of the screen:
// the world's view is left-handed, so the view matrix flips z into GL's eye space.
#include <memory>
#include <vector>

#include "engine/render/Frustum.h"
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"

namespace tw {

class RenderTexture;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
public:
    /// Object tag of the main camera.
    static constexpr const char* MainTag = "MainCamera";

    /// Vertical, degrees.
    float FieldOfView = 60.0f;
    float NearClipPlane = 0.3f;
    float FarClipPlane = 1000.0f;
    /// Skybox falls back to the background colour when no skybox material is set.
    CameraClearFlags ClearFlags = CameraClearFlags::Skybox;
    tw::Color BackgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    bool AllowMSAA = true;
    /// Kept for the interface; the renderer works in 8-bit colour throughout.
    bool AllowHDR = false;
    /// Cameras render in increasing depth.
    float Depth = 0.0f;
    /// Render into this target instead of the frame.
    std::shared_ptr<RenderTexture> TargetTexture;

    /// The first live camera of the current scene tagged MainTag, else null.
    static Camera* Main();
    static const std::vector<Camera*>& All();

    /// Size of the image the camera last rendered (1280 x 720 before the first frame).
    int PixelWidth() const { return pixelWidth; }
    int PixelHeight() const { return pixelHeight; }
    float Aspect() const {
        return static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight);
    }
    void SetPixelSize(int width, int height);

    /// World to GL eye space (z flipped).
    Mat4 WorldToCameraMatrix() const;
    Mat4 ProjectionMatrix() const;
    /// What the camera sees, as of its last pixel size.
    Frustum ViewFrustum() const { return Frustum(ProjectionMatrix() * WorldToCameraMatrix()); }
    /// x, y in 0..1 from the bottom left; z = distance in front of the camera.
    Vec3 WorldToViewportPoint(Vec3 p) const;
    /// x, y in pixels from the bottom left; z as above.
    Vec3 WorldToScreenPoint(Vec3 p) const;
    /// Inverse of WorldToViewportPoint.
    Vec3 ViewportToWorldPoint(Vec3 v) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    int pixelWidth = 1280;
    int pixelHeight = 720;
    int slot = -1;
};

}  // namespace tw
