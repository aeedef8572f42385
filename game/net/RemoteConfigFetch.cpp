// The component side of the remote configuration: the cache at start-up, the fetch on the first
// frame and when the application returns after a while, finished between frames.
#include "engine/platform/AppFocus.h"
#include "engine/platform/Time.h"
#include "game/net/RemoteConfig.h"

namespace tw {

void RemoteConfig::Awake() {
    Snapshot();
    ApplyCache();
    focusToken = AppFocus::Changed.Add([this](bool focused) {
        if (focused) OnFocusGained();
    });
}

void RemoteConfig::OnDestroy() {
    AppFocus::Changed.Remove(focusToken);
    request.reset();
    prepared.reset();
}

void RemoteConfig::OnFocusGained() {
    if (Time::RealTime - lastFetch > RefetchAfter) Fetch();
}

void RemoteConfig::Fetch() {
    if (request) return;
    lastFetch = Time::RealTime;
    HttpOptions options;
    options.CaFile = CaFile;
    // Parsing a large document takes a while: the worker does it, never a frame.
    prepared = std::make_shared<Prepared>();
    options.OnWorker = [out = prepared](const HttpResult& r) {
        if (r.Ok) *out = Prepared::From(r.Body);
    };
    request = HttpRequest::Start(RequestUrl(Time::UtcTicks()), std::move(options));
    requestFrame = Time::FrameCount;
}

void RemoteConfig::Update() {
    if (!firstFrameDone) {
        firstFrameDone = true;
        Fetch();
    }
    // An answer is taken between frames, never in the frame that asked: a refused connection
    // can finish before the asking frame is over.
    if (request && Time::FrameCount > requestFrame && request->Done()) {
        HttpResult result = request->Result();
        request.reset();
        std::shared_ptr<Prepared> doc = std::move(prepared);
        OnFetched(result, std::move(*doc));
    }
}

}  // namespace tw
