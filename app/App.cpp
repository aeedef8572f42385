#include "app/App.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "app/Events.h"
#include "app/Script.h"
#include "app/ScriptReport.h"
#include "app/WebMain.h"
#include "engine/Loop.h"
#include "engine/audio/Audio.h"
#include "engine/platform/File.h"
#include "engine/platform/FrameTimes.h"
#include "engine/platform/Gamepad.h"
#include "engine/platform/Input.h"
#include "engine/platform/Locale.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Time.h"
#include "engine/render/GifWriter.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Window.h"
#include "game/core/RunFile.h"
#include "game/fx/GameShaders.h"
#include "game/net/RemoteConfig.h"
#include "game/progress/SaveData.h"
#include "game/run/Bootstrap.h"
#include "game/run/GameManager.h"
#include "game/run/RunCheck.h"
#include "game/run/RunQuality.h"

namespace tw {

namespace {

constexpr double TargetFrame = 1.0 / 60.0;

// Scripts are a few lines each; anything far larger is not one (/dev/zero, a disk image).
constexpr size_t MaxScriptBytes = size_t{1} << 20;

// Echoed paths must not break the one line.
std::string Printable(std::string s) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return s;
}

// Reads and checks the input script; false with one line on stderr when it is unusable. Only
// a regular file is read (a FIFO is never waited on, a folder is no empty script).
bool LoadScript(const std::string& path, std::vector<ScriptStep>& steps) {
    std::string text, error;
    if (!ReadFile(path, text, MaxScriptBytes, &error)) {
        std::fprintf(stderr, "tumblewick: cannot read the script '%s': %s\n",
                     Printable(path).c_str(), error.c_str());
        return false;
    }
    ScriptParse parsed = ParseScript(text);
    if (!parsed.Error.empty()) {
        std::fprintf(stderr, "tumblewick: script '%s' %s\n", Printable(path).c_str(),
                     parsed.Error.c_str());
        return false;
    }
    steps = std::move(parsed.Steps);
    return true;
}

// Reads, checks and plays again a sent run; false with one line on stderr when it is none.
bool OpenRun(const Options& o, RunRecord& run, GameManager::GhostMark& mark) {
    std::string bytes, error;
    // Appended: GCC 12 at -O3 warns falsely on "literal" + string.
    std::string name = "the link's run";
    if (!o.ghost.empty()) name = std::string("'").append(Printable(o.ghost)).append("'");
    bool ok = o.ghost.empty()
                  ? RunFile::FromBase64Url(o.ghostLink, bytes) || (error = "not a run link", false)
                  : ReadFile(o.ghost, bytes, RunFile::MaxBytes(), &error);
    if (ok) ok = RunCheck::Open(bytes, run, mark, &error);
    if (ok && o.map && *o.map != run.Track) {
        error = "it is a run of track " + std::to_string(run.Track) + ", not of --map " +
                std::to_string(*o.map);
        ok = false;
    }
    if (!ok)
        std::fprintf(stderr, "tumblewick: cannot race the run %s: %s\n", name.c_str(),
                     Printable(error).c_str());
    return ok;
}

void ReplayGifRefused(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "tumblewick: cannot write the replay GIF '%s': %s\n",
                 Printable(path).c_str(), Printable(why).c_str());
}

// Saves the replay of the run just played as a GIF; the frames keep running (a picture or a
// few each) until the writer is done. Prints the file name, or one line on stderr.
bool SaveReplayGif(const Options& o, Loop& loop, GameManager* game) {
    bool finished = false;
    GifWriter::Result result;
    std::string error = "the game did not start";
    if (!game || !game->SaveReplay(
                     o.replayGif,
                     [&](const GifWriter::Result& r) {
                         result = r;
                         finished = true;
                     },
                     &error)) {
        ReplayGifRefused(o.replayGif, error);
        return false;
    }
    const float dt = static_cast<float>(o.fixedDt.value_or(TargetFrame));
    // Six seconds at 25 pictures a second take at most 151 frames; the rest is the encoder's
    // finish.
    for (int frame = 0; !finished && frame < 100000; ++frame) {
        loop.Frame(dt);
        if (frame > 400) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!finished || !result.Ok) {
        ReplayGifRefused(o.replayGif, finished ? result.Error : "the writer did not finish");
        return false;
    }
    std::printf("tumblewick: replay saved to %s (%d frames)\n", Printable(o.replayGif).c_str(),
                result.Frames);
    std::fflush(stdout);
    return true;
}

void SentRunRefused(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "tumblewick: cannot write the sent run '%s': %s\n",
                 Printable(path).c_str(), Printable(why).c_str());
}

// Writes the run just played as the results' share button sends it: the same bytes, to FILE
// instead of the data folder. Prints the file name, or one line on stderr.
bool SaveSentRun(const std::string& path, const GameManager* game) {
    std::string name, bytes, error = "the game did not start";
    if (!game || !game->SentRun(name, bytes, &error) || !WriteFileAtomic(path, bytes, &error)) {
        SentRunRefused(path, error);
        return false;
    }
    std::printf("tumblewick: run saved to %s (%zu bytes)\n", Printable(path).c_str(), bytes.size());
    std::fflush(stdout);
    return true;
}

// The largest frame side the current GL context can render into and read back.
int MaxFrameSide() {
    GLint texture = 0, renderbuffer = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    return std::min({texture, renderbuffer, viewport[0], viewport[1]});
}

// Whether drawing ran into a frame the context could not hold: its targets were left without
// storage (out of memory) or incomplete, so every draw was dropped and the image is black.
bool FrameDidNotFit() {
    bool failed = false;
    for (GLenum e; (e = glGetError()) != GL_NO_ERROR;)
        failed = failed || e == GL_OUT_OF_MEMORY || e == GL_INVALID_FRAMEBUFFER_OPERATION;
    return failed;
}

void SizeRefused(const Options& o, const std::string& why) {
    std::fprintf(stderr, "tumblewick: --size %dx%d does not fit this GL context (%s)\n", o.width,
                 o.height, why.c_str());
}

// The run's outcome: a regular file is replaced whole (written beside it, renamed over it); a
// pipe or terminal (/dev/stdout) is written to as it is, never waited on. Anything else (a
// folder, a disk, another device) is refused untouched.
bool WriteReport(const std::string& path, const std::string& text, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return WriteFileAtomic(path, text, &error);
    if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "a folder is in the way" : "not a regular file";
        return false;
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = S_ISFIFO(st.st_mode) || ::isatty(fd);
    if (!ok) error = "not a regular file";
    size_t done = 0;
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "nothing written";
            ok = false;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    return ok;
}

// Everything one run owns. On the desktop it lives in RunLoop; in the browser it outlives
// RunLoop, whose stack is gone once the browser drives the frames.
class Run {
public:
    explicit Run(const Options& options)
        : o(options),
          quality(!options.quality                          ? -1
                  : *options.quality == QualityOption::High ? SaveData::QualityHigh
                  : *options.quality == QualityOption::Low  ? SaveData::QualityLow
                                                            : SaveData::QualityAuto,
                  AutomaticQuality()) {}
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run() { GameManager::QuitHook = nullptr; }

    /// Opens the window and boots the game; an exit code when the run cannot start.
    std::optional<int> Start();
    /// One frame of the run; false once it is over. The desktop loop and the browser's frame
    /// callback both call it.
    bool Frame();
    /// Ends the run after this frame.
    void Quit() { quit = true; }
    /// The screenshot, report, replay and statistics the options asked for; the exit code.
    int Finish();
    bool FixedFrames() const { return o.fixedDt.has_value(); }

private:
    using Clock = std::chrono::steady_clock;
    Vec2 Size() const {
        return window
                   ? Vec2(static_cast<float>(window->Width()), static_cast<float>(window->Height()))
                   : Vec2(static_cast<float>(o.width), static_cast<float>(o.height));
    }

    const Options o;
    std::vector<ScriptStep> steps;
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderPipeline> pipeline;
    std::unique_ptr<Loop> loop;
    GameManager* game = nullptr;
    double runStart = 0;
    ScriptPlayer script;
    ScriptReport report;
    Clock::time_point last;
    bool quit = false;
    // Set when a frame ended the run early with this exit code.
    std::optional<int> stopped;
    long frames = 0;
    Clock::time_point started;
    FrameTimes times;
    RunQuality quality;
    // This frame drew a piece of the warm-up first.
    bool warmedNow = false;
    Clock::time_point lastStart;

private:
    static QualityController::Config AutomaticQuality() {
        QualityController::Config c;
#ifdef __EMSCRIPTEN__
        // The page's drawing finishes in the browser's own process after the frame returns.
        c.Paced = true;
#endif
        return c;
    }
};

std::optional<int> Run::Start() {
    // A bad script stops everything before the run starts.
    if (!o.script.empty() && !LoadScript(o.script, steps)) return 2;
    // The replay is saved once the whole run is played: a name that cannot take it is said
    // now, not after the play. The writer checks again when it starts and before the rename.
    if (std::string error; !o.replayGif.empty() && !CanReplaceFile(o.replayGif, &error)) {
        ReplayGifRefused(o.replayGif, error);
        return 1;
    }

    if (std::string error; !o.shareRun.empty() && !CanReplaceFile(o.shareRun, &error)) {
        SentRunRefused(o.shareRun, error);
        return 1;
    }

    // A sent run is played again before the game starts (it needs a world of its own).
    RunRecord ghost;
    GameManager::GhostMark mark = GameManager::GhostMark::Unverified;
    bool racing = !o.ghost.empty() || !o.ghostLink.empty();
    // A bad file on the command line stops here; a bad link only leaves the ghost out (the
    // page goes on as a plain start).
    if (racing && !OpenRun(o, ghost, mark)) {
        if (!o.ghost.empty()) return 2;
        racing = false;
    }

    RegisterGameShaders();

    // Headless runs have no GL at all unless a screenshot asks for a picture.
    if (!o.headless || !o.screenshot.empty() || !o.replayGif.empty()) {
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
        // Beyond 8192 a side a frame costs gigabytes and tens of seconds even where the driver
        // takes it; no screen or picture the game makes needs more.
        const int side = std::min(MaxFrameSide(), 8192);
        if (o.width > side || o.height > side) {
            SizeRefused(o, "at most " + std::to_string(side) + " pixels a side");
            return 2;
        }
        FrameDidNotFit();  // start counting from here
    }

    Screen::SetSize(static_cast<int>(Size().x), static_cast<int>(Size().y));
    // Pads come as events, which only windowed runs read.
    if (!o.headless) Gamepad::Init();
    pipeline = std::make_unique<RenderPipeline>();
    // The driver builds the shaders while the game builds its world.
    pipeline->StartBuildingShaders();
    quality.Apply(*pipeline, -1, 0);
    loop = std::make_unique<Loop>();
    // A first start shows the language the system or the browser prefers.
    SaveData::ChooseFirstLanguage(PreferredLanguages());
    game = Bootstrap::Init();
    if (game && racing)
        game->RaceOpened(std::move(ghost), mark);
    else if (game && o.map)
        game->StartMap(*o.map);
    // Script times count game time from the run's start.
    runStart = Time::GameTime;
    script = ScriptPlayer(std::move(steps));
    if (window) {
        // Shaders, the driver's compiled draw states and the frame's targets are made before
        // the frames that need them, so the track's frames do not stall on them: what the first
        // frame shows now, the rest over the next frames (Frame), so the game shows sooner.
        // Automatic quality may switch to any level: in a window each draws once (a headless
        // picture has no pace to keep).
        pipeline->PrewarmFirst(loop->GetScene(), window->Frame(),
                               !o.headless && quality.Automatic()
                                   ? std::span<const QualityLevel>(Quality::Levels)
                                   : std::span<const QualityLevel>());
        loop->Render = [this] {
            pipeline->Render(loop->GetScene(), window->Frame());
            window->Present();
        };
    }
    last = started = Clock::now();
    return std::nullopt;
}

bool Run::Frame() {
    if (quit || stopped || (o.frames != 0 && frames >= o.frames)) return false;
    // One piece of the warm-up a frame, drawn before the frame itself draws over it; it is no
    // part of the frame's time, and those frames and the next (in the browser the interval
    // shows it) say nothing of what the level costs.
    const bool warmedBefore = warmedNow;
    warmedNow = window && frames > 0 && pipeline->WarmMore(loop->GetScene(), window->Frame());
    auto start = Clock::now();
    Input::BeginFrame();
    // Headless runs read events too: tests and tools inject mouse and finger events.
    if (PumpEvents(Size())) quit = true;
    double dt;
    if (o.fixedDt) {
        dt = *o.fixedDt;
    } else {
        auto now = Clock::now();
        dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (frames == 0) dt = TargetFrame;
    }
    if (!o.script.empty()) script.Feed(Time::GameTime - runStart);
    Screen::SetSize(static_cast<int>(Size().x), static_cast<int>(Size().y));
    loop->Frame(static_cast<float>(dt));
    if (window && frames == 0 && FrameDidNotFit()) {
        SizeRefused(o, "at most " + std::to_string(MaxFrameSide()) +
                           " pixels a side, and less than that in its memory");
        stopped = 2;
        return false;
    }
    if (game) report.Watch(*game);
    const double busy = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    times.Add(std::chrono::duration<double>(start - started).count(), busy);
    double cost = busy / 1000.0;
#ifdef __EMSCRIPTEN__
    // What the frame handed to the browser is drawn before the next one starts.
    if (frames > 0) cost = std::max(cost, std::chrono::duration<double>(start - lastStart).count());
#endif
    lastStart = start;
    ++frames;
    // Only drawn frames say anything about what drawing costs.
    quality.Apply(*pipeline, window && !warmedNow && !warmedBefore ? cost : -1,
                  std::chrono::duration<double>(Clock::now().time_since_epoch()).count());
    return true;
}

int Run::Finish() {
    GameManager::QuitHook = nullptr;
    Gamepad::Shutdown();
    if (stopped) return *stopped;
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
        std::string error = "no game ran";
        if (!game || !WriteReport(o.report, report.Json(*game, o.map.value_or(-1)) + "\n", error)) {
            std::fprintf(stderr, "tumblewick: cannot write the report '%s': %s\n",
                         Printable(o.report).c_str(), error.c_str());
            code = 1;
        }
    }
    if (!o.shareRun.empty() && !SaveSentRun(o.shareRun, game)) code = 1;
    if (!o.replayGif.empty() && !SaveReplayGif(o, *loop, game)) code = 1;
    if (o.stats) {
        const RenderStats& s = pipeline->LastStats();
        std::printf(
            "{\"frames\":%ld,\"frame_ms_mean\":%.3f,\"frame_ms_max\":%.3f,"
            "\"frame_ms_median\":%.3f,\"frame_ms_p95\":%.3f,\"frame_ms_p99\":%.3f,"
            "\"frame_ms_max_after_1s\":%.3f,\"draw_calls\":%d,"
            "\"triangles\":%d,\"objects\":%zu,\"bodies\":%d}\n",
            frames, times.Mean(), times.Max(), times.Percentile(50), times.Percentile(95),
            times.Percentile(99), times.MaxAfter(1.0), s.DrawCalls, s.Triangles,
            loop->GetScene().ObjectCount(), loop->Physics().BodyCount());
        std::fflush(stdout);
    }
    return code;
}

int RunLoop(const Options& o) {
    auto run = std::make_unique<Run>(o);
    if (std::optional<int> failed = run->Start()) return *failed;
#ifdef __EMSCRIPTEN__
    // A headless run of fixed frames is a computation, not a page (node runs the browser
    // build's code this way): frames back to back, then its outcome, as on the desktop.
    if (o.headless && run->FixedFrames()) {
        GameManager::QuitHook = [r = run.get()] { r->Quit(); };
        while (run->Frame()) {
        }
        return run->Finish();
    }
    // A page is not quit: Back on the menu stays there, and the frames go on.
    GameManager::QuitHook = [] {};
    // The browser paces frames and this never returns: the run lives as long as the page.
    WebMainLoop([r = run.release()] { return r->Frame(); });
    return 0;
#else
    // Back on the menu leaves the game, as on a phone.
    GameManager::QuitHook = [r = run.get()] { r->Quit(); };
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    while (run->Frame()) {
        if (run->FixedFrames()) continue;
        // 60 frames per second of real time, windowed or not.
        next +=
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(TargetFrame));
        auto now = Clock::now();
        if (next > now)
            std::this_thread::sleep_until(next);
        else if (now - next > std::chrono::milliseconds(100))
            next = now;  // fell far behind: do not sprint to catch up
    }
    return run->Finish();
#endif
}

}  // namespace

int RunApp(const Options& o) {
    if (!o.dataDir.empty()) Paths::SetDataDir(o.dataDir);
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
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
