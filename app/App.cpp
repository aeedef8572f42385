#include "app/App.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "app/Script.h"
#include "app/ScriptReport.h"
#include "engine/Loop.h"
#include "engine/audio/Audio.h"
#include "engine/platform/Input.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Time.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Window.h"
#include "game/fx/GameShaders.h"
#include "game/net/RemoteConfig.h"
#include "game/run/Bootstrap.h"
#include "game/run/GameManager.h"

namespace tw {

namespace {

constexpr double TargetFrame = 1.0 / 60.0;

// Reads and checks the input script; false with one line on stderr when it is unusable.
bool LoadScript(const std::string& path, std::vector<ScriptStep>& steps) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        std::fprintf(stderr, "tumblewick: cannot read the script '%s'\n", path.c_str());
        return false;
    }
    ScriptParse parsed = ParseScript(text.str());
    if (!parsed.Error.empty()) {
        std::fprintf(stderr, "tumblewick: script '%s' %s\n", path.c_str(), parsed.Error.c_str());
        return false;
    }
    steps = std::move(parsed.Steps);
    return true;
}

int RunLoop(const Options& o) {
    // A bad script stops everything before the run starts.
    std::vector<ScriptStep> steps;
    if (!o.script.empty() && !LoadScript(o.script, steps)) return 2;

    RegisterGameShaders();

    // Headless runs have no GL at all unless a screenshot asks for a picture.
    std::unique_ptr<Window> window;
    if (!o.headless || !o.screenshot.empty()) {
        WindowOptions wo;
        wo.Width = o.width;
        wo.Height = o.height;
        wo.Hidden = o.headless;
        std::string error;
        window = Window::Open(wo, &error);
        if (!window) {
            std::fprintf(stderr, "tumblewick: cannot open %s: %s\n",
                         o.headless ? "an offscreen GL context" : "a window", error.c_str());
            return 1;
        }
    }

    RenderPipeline pipeline;
    Loop loop;
    GameManager* game = Bootstrap::Init();
    if (game && o.map) game->StartMap(*o.map);
    // Script times count game time from the run's start.
    const double runStart = Time::GameTime;
    ScriptPlayer script(std::move(steps));
    ScriptReport report;
    if (window)
        loop.Render = [&] {
            pipeline.Render(loop.GetScene(), window->Frame());
            window->Present();
        };

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto next = last;
    bool quit = false;
    long frames = 0;
    double busyTotal = 0, busyMax = 0;
    for (long frame = 0; !quit && (o.frames == 0 || frame < o.frames); ++frame) {
        auto start = Clock::now();
        Input::BeginFrame();
        if (!o.headless) {
            SDL_Event e;
            Vec2 size(static_cast<float>(window->Width()), static_cast<float>(window->Height()));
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
        if (!o.script.empty()) script.Feed(Time::GameTime - runStart);
        loop.Frame(static_cast<float>(dt));
        if (game) report.Watch(*game);
        double busy = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        busyTotal += busy;
        busyMax = std::max(busyMax, busy);
        ++frames;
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

    int code = 0;
    if (!o.screenshot.empty()) {
        std::string error;
        if (frames == 0 || !window->SaveScreenshot(o.screenshot, &error)) {
            std::fprintf(stderr, "tumblewick: cannot write the screenshot '%s': %s\n",
                         o.screenshot.c_str(), frames == 0 ? "no frame was drawn" : error.c_str());
            code = 1;
        }
    }
    if (!o.report.empty()) {
        std::ofstream out(o.report, std::ios::binary | std::ios::trunc);
        if (game) out << report.Json(*game, o.map.value_or(-1)) << "\n";
        out.flush();
        if (!out || !game) {
            std::fprintf(stderr, "tumblewick: cannot write the report '%s'\n", o.report.c_str());
            code = 1;
        }
    }
    if (o.stats) {
        const RenderStats& s = pipeline.LastStats();
        std::printf(
            "{\"frames\":%ld,\"frame_ms_mean\":%.3f,\"frame_ms_max\":%.3f,\"draw_calls\":%d,"
            "\"triangles\":%d,\"objects\":%zu,\"bodies\":%d}\n",
            frames, frames > 0 ? busyTotal / static_cast<double>(frames) : 0.0, busyMax,
            s.DrawCalls, s.Triangles, loop.GetScene().ObjectCount(), loop.Physics().BodyCount());
        std::fflush(stdout);
    }
    return code;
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

    if (!o.serverUrl.empty() && !RemoteConfig::SetServerUrl(o.serverUrl)) {
        std::fprintf(stderr, "tumblewick: --server-url accepts only https addresses, not '%s'\n",
                     o.serverUrl.c_str());
        SDL_Quit();
        return 2;
    }
    RemoteConfig::CaFile = o.caFile;

    Audio::Init(o.headless);
    int code = RunLoop(o);
    Audio::Shutdown();
    SDL_Quit();
    return code;
}

}  // namespace tw
