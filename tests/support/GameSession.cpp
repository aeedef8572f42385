/*
 * Hosts the game inside the test process and plays the part of its main loop. The constructor
 * prepares the process-wide state (data folder, server address, SDL queue, input, screen), then
 * creates the loop and starts the game through Bootstrap. Input methods only push SDL events;
 * Frame pumps them into the game and advances the loop by one step, so a push has no effect until
 * a frame runs. The destructor takes the parts down in a set order and clears the shared input
 * state for the next session.
 */
#include "tests/support/GameSession.h"

#include "engine/platform/File.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/Events.h"
#include "engine/platform/Gamepad.h"
#include "engine/platform/Input.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameInput.h"
#include "game/fx/GameShaders.h"
#include "game/net/RemoteConfig.h"
#include "game/run/Bootstrap.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"
#include "tests/support/GameProcess.h"

namespace tw {

std::string TrackScriptText(int track) {
    const std::string path =
        std::string(TW_SOURCE_DIR) + "/scripts/track" + std::to_string(track) + ".txt";
    std::string text;
    if (!ReadFile(path, text)) ADD_FAILURE() << "cannot read " << path;
    return text;
}

ScriptPlayer TrackScript(int track) {
    const std::string text = TrackScriptText(track);
    if (text.empty()) return {};
    ScriptParse parsed = ParseScript(text);
    // An unreadable file has already failed the test in TrackScriptText; only parse errors are
    // reported here.
    if (!parsed.Error.empty()) {
        ADD_FAILURE() << "scripts/track" << track << ".txt: " << parsed.Error;
        return {};
    }
    return ScriptPlayer(std::move(parsed.Steps));
}

GameSession::GameSession(int w, int h, bool render, const std::string& dir) : width(w), height(h) {
    if (dir.empty()) {
        ownData.emplace();
        dataDir = ownData->Dir();
    } else {
        // The preferences are reloaded after the folder changes, so that they come from the given
        // folder and not from the one used before.
        Paths::SetDataDir(dir);
        Prefs::Reload();
        dataDir = Paths::DataDir();
    }
    // The address is process-wide, so the old one is kept for the destructor to restore. The
    // replacement has to be in place before Bootstrap::Init starts the game.
    builtServer = RemoteConfig::ServerUrl();
    RemoteConfig::SetServerUrl(test::LoopbackServer);
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    // The SDL queue outlives a session; events left in it would otherwise reach this game in its
    // first frame.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    RegisterGameShaders();
    if (render) {
        WindowOptions wo;
        wo.Width = w;
        wo.Height = h;
        wo.Hidden = true;
        std::string error;
        window = Window::Open(wo, &error);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a constructor. If the
        // window fails to open, the test fails but the session goes on undrawn, as Draw returns
        // early without a window.
        EXPECT_TRUE(window) << error;
        pipeline = std::make_unique<RenderPipeline>();
    }
    Input::Clear();
    GameInput::Reset();
    Screen::SetSize(w, h);
    Screen::Safe = {};
    loop = std::make_unique<Loop>();
    // Needs the loop, and comes before the first Frame so that this one is already drawn.
    Draw(true);
    gm = Bootstrap::Init();
    Frame();
}

GameSession::~GameSession() {
    // The pad goes first, while the loop still exists to run the frame that delivers its removal.
    // After UnplugPad there is no pad, and this step is skipped.
    if (pad) {
        pad.reset();
        Frame();  // the pad's removal reaches the game
        Gamepad::Shutdown();
    }
    // The loop holds the render callback, which uses the pipeline and the window, so it is
    // destroyed before both.
    loop.reset();
    pipeline.reset();
    window.reset();
    Input::Clear();
    GameInput::Reset();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    RemoteConfig::SetServerUrl(builtServer);
}

UIManager& GameSession::UI() const {
    return *gm->UI();
}

void GameSession::Frame(float dt) {
    Input::BeginFrame();
    PumpEvents(Vec2(static_cast<float>(width), static_cast<float>(height)));
    // Set again after the events, so that the loop runs with the session's own size whatever they
    // did to it.
    Screen::SetSize(width, height);
    loop->Frame(dt);
}

void GameSession::Draw(bool on) {
    if (!window) return;
    if (!on) {
        loop->Render = nullptr;
        return;
    }
    // The callback captures this and looks up the loop, pipeline and window at each call, so it
    // must not run once any of them is gone.
    loop->Render = [this] {
        pipeline->Render(loop->GetScene(), window->Frame());
        window->Present();
    };
}

void GameSession::Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) Frame(dt);
}

void GameSession::Run(float seconds) {
    // Rounds to the nearest whole frame at 60 per second: 3 seconds give 180 frames, 0.01 gives 1
    // and 0.005 gives none.
    Frames(static_cast<int>(seconds * 60.0f + 0.5f));
}

Vec2 GameSession::CentreOf(const RectTransform* rt) const {
    // Screens shown since the last frame have not been laid out yet.
    if (Canvas* c = rt->GetCanvas()) c->UpdateLayout();
    UIRect r = rt->ScreenRect();
    // ScreenRect counts y from the bottom and SDL from the top, hence the flip. In a 720 pixel
    // high session, an element with Y 100 and Height 40 has its centre at 720 - 120 = 600.
    return Vec2(r.X + r.Width / 2, static_cast<float>(height) - (r.Y + r.Height / 2));
}

bool GameSession::Visible(const RectTransform* rt) const {
    // Tells only whether the object and its parents are active; an element that is transparent or
    // outside the screen still counts. Null gives false.
    return rt && rt->GetObject()->ActiveInHierarchy();
}

namespace {
void PushMouse(Uint32 type, Vec2 px) {
    SDL_Event e{};
    e.type = type;
    // Mouse 0 is an ordinary mouse; SDL marks mouse events made from touches with
    // SDL_TOUCH_MOUSEID instead.
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<int>(px.x);
    e.button.y = static_cast<int>(px.y);
    SDL_PushEvent(&e);
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.which = 0;
    m.motion.x = static_cast<int>(px.x);
    m.motion.y = static_cast<int>(px.y);
    // Only a press is followed by a motion to the same pixel; a release carries its position in
    // the button event alone.
    if (type == SDL_MOUSEBUTTONDOWN) SDL_PushEvent(&m);
}

void PushFinger(Uint32 type, int finger, Vec2 px, int w, int h) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    // SDL gives finger positions as fractions of the window, not pixels: x 640 in a session 1280
    // wide is sent as 0.5.
    e.tfinger.x = px.x / static_cast<float>(w);
    e.tfinger.y = px.y / static_cast<float>(h);
    e.tfinger.pressure = 1;
    SDL_PushEvent(&e);
}
}  // namespace

void GameSession::MouseDown(Vec2 px) {
    PushMouse(SDL_MOUSEBUTTONDOWN, px);
}
void GameSession::MouseUp(Vec2 px) {
    PushMouse(SDL_MOUSEBUTTONUP, px);
}
void GameSession::MouseMove(Vec2 px) {
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.which = 0;
    m.motion.x = static_cast<int>(px.x);
    m.motion.y = static_cast<int>(px.y);
    SDL_PushEvent(&m);
}
void GameSession::Click(Vec2 px) {
    MouseDown(px);
    // The frame between the two puts press and release in different frames, so the game sees the
    // button held for one; the second frame delivers the release.
    Frame();
    MouseUp(px);
    Frame();
}
void GameSession::FingerDown(int finger, Vec2 px) {
    PushFinger(SDL_FINGERDOWN, finger, px, width, height);
}
void GameSession::FingerMove(int finger, Vec2 px) {
    PushFinger(SDL_FINGERMOTION, finger, px, width, height);
}
void GameSession::FingerUp(int finger, Vec2 px) {
    PushFinger(SDL_FINGERUP, finger, px, width, height);
}

void GameSession::Key(int scancode, int keycode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    e.key.keysym.sym = keycode;
    SDL_PushEvent(&e);
}

void GameSession::KeyTap(int scancode, int keycode) {
    Key(scancode, keycode, true);
    Frame();
    Key(scancode, keycode, false);
    Frame();
}

VirtualPad& GameSession::Pad() {
    // Also plugs in a new pad when UnplugPad removed the last one. A pad that fails to open fails
    // the test but is still returned.
    if (!pad) {
        pad = std::make_unique<VirtualPad>();
        EXPECT_TRUE(pad->Ok()) << SDL_GetError();
    }
    return *pad;
}

void GameSession::PadTap(SDL_GameControllerButton b) {
    Pad().Button(b, true);
    Frame();
    Pad().Button(b, false);
    Frame();
}

void GameSession::Back() {
    Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true);
    Frame();
    Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false);
    Frame();
}

void GameSession::FocusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}

bool GameSession::Screenshot(const std::string& path) {
    // Without a window this returns false and leaves the test running; a save that fails also
    // fails the test.
    if (!window) return false;
    std::string error;
    bool ok = window->SaveScreenshot(path, &error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

bool GameSession::ReadFrame(std::vector<uint8_t>& rgba) {
    return window && window->Frame().ReadPixels(rgba);
}

RectTransform* GameSession::Find(const RectTransform* root, const std::string& name) {
    if (!root) return nullptr;
    for (Object* c : root->GetObject()->Children()) {
        RectTransform* rt = RectOf(c);
        // A child without a RectTransform is skipped along with everything below it. The root's
        // own name is not compared.
        if (!rt) continue;
        if (c->name == name) return rt;
        // An earlier child's whole subtree is searched before the next child, so a deep match
        // there wins over a later direct child of the same name.
        if (RectTransform* r = Find(rt, name)) return r;
    }
    return nullptr;
}

}  // namespace tw
