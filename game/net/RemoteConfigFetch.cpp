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
}

void RemoteConfig::OnFocusGained() {
    if (Time::RealTime - lastFetch > RefetchAfter) Fetch();
}

void RemoteConfig::Fetch() {
    if (request) return;
    lastFetch = Time::RealTime;
    HttpOptions options;
    options.CaFile = CaFile;
    request = HttpRequest::Start(RequestUrl(Time::UtcTicks()), options);
}

void RemoteConfig::Update() {
    if (!firstFrameDone) {
        firstFrameDone = true;
        Fetch();
    }
    if (request && request->Done()) {
        HttpResult result = request->Result();
        request.reset();
        OnFetched(result);
    }
}

}  // namespace tw
