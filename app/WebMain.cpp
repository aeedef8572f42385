// The browser build's frame callback and the page's window into the running game.
#ifdef __EMSCRIPTEN__
#include "app/WebMain.h"

#include <emscripten.h>

#include <cstdio>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/platform/Input.h"
#include "engine/platform/Time.h"
#include "game/athlete/PlayerController.h"
#include "game/core/GameInput.h"
#include "game/core/RunFile.h"
#include "game/progress/SaveData.h"
#include "game/run/GameManager.h"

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

}  // namespace

void WebMainLoop(std::function<bool()> frame) {
    GameManager::ShareHook = [](const std::string& name, const std::string& bytes) {
        const std::string link = RunFile::ToBase64Url(bytes);
        return tw_share_run(name.c_str(), bytes.data(), static_cast<int>(bytes.size()),
                            link.c_str()) != 0;
    };
    webFrame = std::move(frame);
    // 0 frames per second: at the display's pace, through requestAnimationFrame.
    emscripten_set_main_loop(WebFrame, 0, 1);
}

}  // namespace tw

// What the page and its tests read of the game: one line of JSON, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tw_web_probe() {
    using namespace tw;
    static std::string text;
    char buf[512];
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
                  "\"audio\":%d}",
                  static_cast<long>(Time::FrameCount), Time::GameTime,
                  g ? static_cast<int>(g->State) : -1, g ? g->MapIndex : -1,
                  p ? PlayerStateName(p->State()) : "", static_cast<double>(com.x),
                  static_cast<double>(com.y), Input::Pointers().size(), held, SaveData::Best(0),
                  static_cast<int>(Audio::Current()));
    text = buf;
    return text.c_str();
}
#endif
