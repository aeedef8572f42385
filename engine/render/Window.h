#pragma once
// The SDL window with its GLES 3 context, or a hidden offscreen one. Opening it makes its
// context and its GL device current; closing it hands back to the window opened before it
// that is still open, else to the null device. Frames are drawn into an own render target
// (multisampling and post-processing need one) and copied to the window by Present.
#include <memory>
#include <string>

#include "engine/render/RenderTexture.h"

struct SDL_Window;

namespace tw {

class GraphicsDevice;

struct WindowOptions {
    int Width = 1280;
    int Height = 720;
    std::string Title = "Tumblewick";
    /// No visible window (screenshots of headless runs); prefers SDL's offscreen driver.
    bool Hidden = false;
    bool Resizable = true;
};

class Window {
public:
    /// Null (and a reason in error) when no GLES 3 context can be had.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Drawable size in pixels (the fixed size for hidden windows).
    int Width() const;
    int Height() const;
    /// The frame image, resized to the drawable size.
    RenderTexture& Frame();
    /// Shows the frame in the window.
    void Present();
    /// Writes the last frame to a PNG file.
    bool SaveScreenshot(const std::string& path, std::string* error = nullptr);

    SDL_Window* Handle() const { return window; }
    const std::string& DriverName() const { return driver; }

private:
    Window() = default;

    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool hidden = false;
    int fixedWidth = 0, fixedHeight = 0;
    std::string driver;
    std::shared_ptr<RenderTexture> frame;
    // This window's device while a later window's is current.
    std::unique_ptr<GraphicsDevice> parked;
};

}  // namespace tw
