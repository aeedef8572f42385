// The browser build's frame callback and the page's window into the running game.
#ifdef __EMSCRIPTEN__
#include "app/WebMain.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/ScriptReport.h"
#include "engine/audio/Audio.h"
#include "engine/platform/AppFocus.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/athlete/PlayerController.h"
#include "game/core/GameInput.h"
#include "game/core/RunFile.h"
#include "game/core/Texts.h"
#include "game/progress/SaveData.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"

// A sent run: the file is downloaded and a link carrying it (#run=...) is copied.
EM_JS(int, tw_share_run, (const char* name, const char* data, int size, const char* link), {
    try {
        var bytes = HEAPU8.slice(data, data + size);
        var a = document.createElement("a");
        a.href = URL.createObjectURL(new Blob([bytes], {
            type:
                "application/octet-stream"
        }));
        a.download = UTF8ToString(name);
        document.body.appendChild(a);
        a.click();
        a.remove();
        var url =
            location.origin + location.pathname + location.search + "#run=" + UTF8ToString(link);
        if (navigator.clipboard) navigator.clipboard.writeText(url).catch(function(){});
        return 1;
    } catch (e) {
        return 0;
    }
});

namespace tw {
namespace {

std::function<bool()> webFrame;

void WebFrame() {
    if (!webFrame()) emscripten_cancel_main_loop();
}

// A hidden page (another app, the home screen, the phone locked) is what losing focus is on
// the desktop: the run pauses and the held controls let go, and the sound stops as well. The
// browser stops the frames while hidden, so this is done here at once, not by the next frame.
// Coming back resumes the sound; the run stays paused until the player goes on.
EM_BOOL VisibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden) {
        Input::Clear();
        AppFocus::Changed(false);
        Audio::Suspend();
    } else {
        Audio::Resume();
        AppFocus::Changed(true);
    }
    return EM_FALSE;
}

}  // namespace

void WebMainLoop(std::function<bool()> frame) {
    GameManager::ShareHook = [](const std::string& name, const std::string& bytes) {
        const std::string link = RunFile::ToBase64Url(bytes);
        return tw_share_run(name.c_str(), bytes.data(), static_cast<int>(bytes.size()),
                            link.c_str()) != 0;
    };
    webFrame = std::move(frame);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, VisibilityChanged);
    // 0 frames per second: at the display's pace, through requestAnimationFrame.
    emscripten_set_main_loop(WebFrame, 0, 1);
}

}  // namespace tw

// The page's safe area, read from CSS as insets from each edge in fractions of the page's size;
// the next frames' sizes turn them into Screen::Safe.
extern "C" EMSCRIPTEN_KEEPALIVE void tw_web_safe_insets(float left, float top, float right,
                                                        float bottom) {
    tw::Screen::Insets = {left, top, right, bottom};
    tw::Screen::UseInsets = true;
    tw::Screen::SetSize(tw::Screen::Width, tw::Screen::Height);
}

namespace {

// Where the HUD's pause button and score, and the results' share button, are on the screen,
// in pixels from the top left: "[x,y,w,h]", or null before that screen is laid out.
enum class Spot { Pause, Score, Share };
std::string SpotRect(Spot spot) {
    using namespace tw;
    GameManager* g = GameManager::I;
    RectTransform* screen =
        g && g->UI() ? g->UI()->Screen(spot == Spot::Share ? "Results" : "HUD") : nullptr;
    if (!screen) return "null";
    std::vector<Text*> texts;
    screen->GetObject()->GetAllInChildren(texts);
    // The labels in the language shown (the score's without its number).
    const std::string score = Texts::Format(Tx::Score, {""});
    const std::string share = Texts::Get(Tx::Share);
    for (Text* t : texts) {
        const std::string& s = t->GetText();
        RectTransform* rt = nullptr;
        if (spot == Spot::Pause && s == "II") rt = RectOf(t->GetObject()->Parent());
        if (spot == Spot::Score && s.rfind(score, 0) == 0) rt = t->Rect();
        if (spot == Spot::Share && s == share) rt = RectOf(t->GetObject()->Parent());
        if (!rt || !rt->LaidOut()) continue;
        const UIRect r = rt->ScreenRect();
        char buf[96];
        std::snprintf(buf, sizeof buf, "[%.1f,%.1f,%.1f,%.1f]", static_cast<double>(r.X),
                      static_cast<double>(static_cast<float>(Screen::Height) - r.YMax()),
                      static_cast<double>(r.Width), static_cast<double>(r.Height));
        return buf;
    }
    return "null";
}

}  // namespace

// What the page and its tests read of the game: one line of JSON, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tw_web_probe() {
    using namespace tw;
    static std::string text;
    char buf[1024];
    GameManager* g = GameManager::I;
    PlayerController* p = g ? g->Player : nullptr;
    Vec3 com = p ? p->Com() : Vec3(0.0f);
    // Held controls as bits in control order (tuck = 1, arch = 2, straight = 4, ...).
    int held = 0;
    for (int c = 0; c < InputState::Count; ++c)
        if (GameInput::Player.Held[static_cast<size_t>(c)]) held |= 1 << c;
    std::snprintf(buf, sizeof buf,
                  "{\"frames\":%ld,\"game_time\":%.3f,\"state\":%d,\"map\":%d,\"player\":\"%s\","
                  "\"com_x\":%.4f,\"com_y\":%.4f,\"pointers\":%zu,\"held\":%d,\"best0\":%d,"
                  "\"audio\":%d,\"safe\":[%.1f,%.1f,%.1f,%.1f],\"pause\":%s,\"score\":%s,"
                  "\"share\":%s,\"ghost\":\"%s\"}",
                  static_cast<long>(Time::FrameCount), Time::GameTime,
                  g ? static_cast<int>(g->State) : -1, g ? g->MapIndex : -1,
                  p ? PlayerStateName(p->State()) : "", static_cast<double>(com.x),
                  static_cast<double>(com.y), Input::Pointers().size(), held, SaveData::Best(0),
                  static_cast<int>(Audio::Current()), static_cast<double>(Screen::Safe.X),
                  static_cast<double>(Screen::Safe.Y), static_cast<double>(Screen::Safe.Width),
                  static_cast<double>(Screen::Safe.Height), SpotRect(Spot::Pause).c_str(),
                  SpotRect(Spot::Score).c_str(), SpotRect(Spot::Share).c_str(),
                  g ? GhostMarkName(*g) : "none");
    text = buf;
    return text.c_str();
}
#endif
