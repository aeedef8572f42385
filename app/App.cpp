#include "app/App.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/Loop.h"
#include "engine/audio/Audio.h"
#include "engine/platform/Input.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Time.h"

namespace tw {

namespace {

constexpr double TargetFrame = 1.0 / 60.0;

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    bool Open() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window =
            SDL_CreateWindow("Tumblewick", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280,
                             720, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
        if (!window) return false;
        context = SDL_GL_CreateContext(window);
        if (!context) return false;
        SDL_GL_SetSwapInterval(0);
        return true;
    }
    Vec2 Size() const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return {float(w), float(h)};
    }
    void Present() {
        Vec2 s = Size();
        glViewport(0, 0, int(s.x), int(s.y));
        glClearColor(0.37f, 0.71f, 0.94f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
    }
    ~Window() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
    }
};

int RunLoop(const Options& o) {
    Window window;
    if (!o.headless && !window.Open()) {
        std::fprintf(stderr, "tumblewick: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }

    Loop loop;
    if (!o.headless) loop.Render = [&] { window.Present(); };

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto next = last;
    bool quit = false;
    for (long frame = 0; !quit && (o.frames == 0 || frame < o.frames); ++frame) {
        Input::BeginFrame();
        if (!o.headless) {
            SDL_Event e;
            Vec2 size = window.Size();
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT) quit = true;
                Input::Handle(e, size);
            }
        }
        double dt;
        if (o.fixedDt) {
            dt = *o.fixedDt;
        } else {
            auto now = Clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
            if (frame == 0) dt = TargetFrame;
        }
        loop.Frame(static_cast<float>(dt));
        if (!o.fixedDt) {
            // 60 frames per second of real time, windowed or not.
            next += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(TargetFrame));
            auto now = Clock::now();
            if (next > now)
                std::this_thread::sleep_until(next);
            else if (now - next > std::chrono::milliseconds(100))
                next = now;  // fell far behind: do not sprint to catch up
        }
    }
    return 0;
}

}  // namespace

int RunApp(const Options& o) {
    if (!o.dataDir.empty()) Paths::SetDataDir(o.dataDir);
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(0) != 0) {
        std::fprintf(stderr, "tumblewick: %s\n", SDL_GetError());
        return 1;
    }

    Audio::Init(o.headless);
    int code = RunLoop(o);
    Audio::Shutdown();
    SDL_Quit();
    return code;
}

}  // namespace tw
