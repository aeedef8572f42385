#include "engine/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/render/GLDevice.h"
#include "engine/render/PngFile.h"

namespace tw {

namespace {

// The open windows with a context, oldest first. The last one's context and device are
// current; each one before it keeps its device parked. GL objects belong to the context that
// made them, so a device must never be used or deleted while another context is current.
std::vector<Window*>& Stack() {
    static auto* open = new std::vector<Window*>();  // outlives windows kept in statics
    return *open;
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& o, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        if (error) *error = why;
        return nullptr;
    };
    if (o.Width <= 0 || o.Height <= 0) return fail("bad window size");
    // Hidden windows need no display: take the offscreen driver unless one was chosen.
    bool forced = o.Hidden && !SDL_getenv("SDL_VIDEODRIVER");
    if (forced) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (!forced) return fail(SDL_GetError());
        // No offscreen driver in this SDL: a hidden window on the usual one will do.
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
    }

    std::unique_ptr<Window> w(new Window());
    w->hidden = o.Hidden;
    w->fixedWidth = o.Width;
    w->fixedHeight = o.Height;
    const char* drv = SDL_GetCurrentVideoDriver();
    w->driver = drv ? drv : "";

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // In the browser the page has made the canvas's context already, with these attributes
    // (web/page.js): keep the two alike.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // frames are drawn into own targets
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | (o.Hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (o.Resizable && !o.Hidden) flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    w->window = SDL_CreateWindow(o.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 o.Width, o.Height, flags);
    if (!w->window) return fail(SDL_GetError());
    w->context = SDL_GL_CreateContext(w->window);
    if (!w->context) return fail(SDL_GetError());
    if (!Stack().empty()) Stack().back()->parked = GraphicsDevice::Install(nullptr);
    Stack().push_back(w.get());
    SDL_GL_MakeCurrent(w->window, static_cast<SDL_GLContext>(w->context));
    SDL_GL_SetSwapInterval(0);  // the app paces frames itself

    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version || !std::strstr(version, "OpenGL ES 3"))
        return fail(std::string("no OpenGL ES 3 context (got ") + (version ? version : "none") +
                    ")");
    GraphicsDevice::Install(std::make_unique<GLDevice>());
    // No depth: cameras draw into their own targets and only the finished image lands here.
    w->frame = RenderTexture::Create(w->Width(), w->Height(), 0);
    return w;
}

Window::~Window() {
    std::vector<Window*>& open = Stack();
    const auto at = std::find(open.begin(), open.end(), this);
    const bool listed = at != open.end(), top = listed && at + 1 == open.end();
    // A later window's device, current until this one is gone.
    std::unique_ptr<GraphicsDevice> later;
    if (listed) {
        // Everything of this window is deleted by its own device with its own context current.
        SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
        if (!top) later = GraphicsDevice::Install(std::move(parked));
        frame.reset();
        if (top) RenderTexture::ReleaseAllTemporaries();
        GraphicsDevice::Install(nullptr).reset();
        open.erase(at);
    }
    if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window) SDL_DestroyWindow(window);
    // The window now on top draws on with its own context and device.
    if (!open.empty()) {
        Window* now = open.back();
        SDL_GL_MakeCurrent(now->window, static_cast<SDL_GLContext>(now->context));
        if (listed) GraphicsDevice::Install(top ? std::move(now->parked) : std::move(later));
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::Width() const {
    if (hidden) return fixedWidth;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    // Keeps the size usable as an image size even if SDL reports 0.
    return std::max(w, 1);
}

int Window::Height() const {
    if (hidden) return fixedHeight;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return std::max(h, 1);
}

RenderTexture& Window::Frame() {
    // A changed window size is picked up here, so call this at the start of a frame, before
    // drawing.
    frame->Resize(Width(), Height());
    return *frame;
}

void Window::Present() {
    if (hidden) return;
    GraphicsDevice::Current().Present(*frame, Width(), Height());
    SDL_GL_SwapWindow(window);
}

bool Window::SaveScreenshot(const std::string& path, std::string* error) {
    std::vector<uint8_t> rgba;
    if (!frame->ReadPixels(rgba)) {
        if (error) *error = "the frame cannot be read back";
        return false;
    }
    // Uses the frame's own size, which can differ from the window's if that was resized since the
    // last Frame call.
    return PngFile::Write(path, frame->Width(), frame->Height(), rgba, error);
}

}  // namespace tw
