#pragma once
// The whole game in this process as a start of the executable makes it: the game manager
// with its interface over the menu's demo, driven frame by frame through the same SDL event
// path a window uses. Mouse clicks and fingers are pushed as SDL events; with a picture size
// the frames are also rendered offscreen and can be saved. The game asks test::LoopbackServer
// for its configuration, never the build's server.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Script.h"
#include "engine/Loop.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Window.h"
#include "engine/scene/Math.h"
#include "tests/support/TempDataDir.h"
#include "tests/support/VirtualPad.h"

namespace tw {

class GameManager;
class RectTransform;
class UIManager;

/// The committed script that finishes track `track` (scripts/trackN.txt), parsed; a missing or
/// bad file fails the test and gives an empty script.
ScriptPlayer TrackScript(int track);
/// The committed input script of a track as text (empty, and a failure, when unreadable).
std::string TrackScriptText(int track);

class GameSession {
public:
    /// A session of width × height pixels; render draws every frame offscreen. The data folder
    /// is a fresh one of the session's own, or dataDir when given (kept afterwards: a second
    /// session over it is the game started again).
    GameSession(int width, int height, bool render = false, const std::string& dataDir = {});
    ~GameSession();

    GameManager& Game() const { return *gm; }
    UIManager& UI() const;
    /// The data folder, with a trailing slash.
    const std::string& DataDir() const { return dataDir; }

    void Frame(float dt = 1.0f / 60.0f);
    void Frames(int n, float dt = 1.0f / 60.0f);
    /// Real seconds of frames.
    void Run(float seconds);

    /// Screen pixel (origin top-left, as SDL reports) of an element's centre.
    Vec2 CentreOf(const RectTransform* rt) const;
    bool Visible(const RectTransform* rt) const;

    // SDL events, delivered at the next frame.
    void MouseDown(Vec2 px);
    void MouseUp(Vec2 px);
    /// The mouse moved to px, no button down.
    void MouseMove(Vec2 px);
    /// Down, a frame, up, a frame.
    void Click(Vec2 px);
    void Click(const RectTransform* rt) { Click(CentreOf(rt)); }
    void FingerDown(int finger, Vec2 px);
    void FingerMove(int finger, Vec2 px);
    void FingerUp(int finger, Vec2 px);
    /// A key by its position and by what the layout makes of it (both, as SDL sends them).
    void Key(int scancode, int keycode, bool down);
    /// Down, a frame, up, a frame.
    void KeyTap(int scancode, int keycode);
    /// Escape down and up over two frames.
    void Back();

    // A game controller (SDL's virtual pad): plugged in at the first use, or at once with
    // PlugPad; its button and axis changes arrive as SDL controller events at the next frame.
    VirtualPad& Pad();
    void PlugPad() { Pad(); }
    void UnplugPad() { pad.reset(); }
    bool HasPad() const { return pad && pad->Ok(); }
    void PadButton(SDL_GameControllerButton b, bool down) { Pad().Button(b, down); }
    /// Down, a frame, up, a frame.
    void PadTap(SDL_GameControllerButton b);
    void FocusLost();

    bool Screenshot(const std::string& path);
    /// The last rendered frame, RGBA, bottom row first.
    bool ReadFrame(std::vector<uint8_t>& rgba);
    bool Rendering() const { return window != nullptr; }
    /// Whether frames are drawn (when rendering): off, frames run the game alone, so a test
    /// can play up to the moment it wants a picture of at the cost of a headless run.
    void Draw(bool on);
    int Width() const { return width; }
    int Height() const { return height; }

    /// The first element named name below root (depth first), or null.
    static RectTransform* Find(const RectTransform* root, const std::string& name);

private:
    std::optional<TempDataDir> ownData;
    std::string dataDir;
    int width, height;
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderPipeline> pipeline;
    std::unique_ptr<Loop> loop;
    GameManager* gm = nullptr;
    std::unique_ptr<VirtualPad> pad;
    std::string builtServer;  // given back at the end
};

}  // namespace tw
