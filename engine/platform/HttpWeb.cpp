// The browser build's transfer: the page's fetch(), with the same rules as the native one —
// https only (the final address after redirects too), one time limit for the whole request,
// bodies over the cap refused, 2xx only. The browser verifies TLS itself (its own trust
// store; an extra CA file has no meaning here) and reports back between frames, on the main
// thread, by request id: a request destroyed first is simply not found. Finish (and so
// HttpOptions::OnWorker, on the main thread here) is Http.cpp's.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <map>
#include <utility>

#include "engine/platform/Http.h"

namespace tw {

// Reaches HttpRequest's private Finish as its friend and keeps the table from fetch id to request.
// The table does not own the requests, so the destructor has to take its entry out.
struct HttpWebBackend {
    static std::map<int, HttpRequest*>& InFlight() {
        // Allocated once and never freed, so a request destroyed during static destruction can
        // still look itself up.
        static auto* requests = new std::map<int, HttpRequest*>;
        return *requests;
    }
    // A linear search by address. Ids start at 1, which leaves 0 free to mean not in flight:
    // refused at the start, or already finished.
    static int IdOf(const HttpRequest* r) {
        for (auto& [id, req] : InFlight())
            if (req == r) return id;
        return 0;
    }
    static void Finish(HttpRequest* r, HttpResult result) { r->Finish(std::move(result)); }
};

namespace {

bool IsHttps(const std::string& url) {
    static constexpr char Prefix[] = "https://";
    if (url.size() <= sizeof(Prefix) - 1) return false;
    for (size_t i = 0; i < sizeof(Prefix) - 1; ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != Prefix[i]) return false;
    }
    return true;
}

int nextId = 1;

}  // namespace

// clang-format off
EM_JS(void, tw_fetch_start, (int id, const char* urlText, double timeoutMs, double maxBytes), {
    var url = UTF8ToString(urlText);
    var fetches = Module.twFetches || (Module.twFetches = {});
    var ctl = new AbortController();
    var entry = { ctl: ctl, why: "" };
    fetches[id] = entry;
    var timer = setTimeout(function() { entry.why = "timed out after " + timeoutMs + " ms"; ctl.abort(); }, timeoutMs);
    function report(ok, status, bytes, error) {
        clearTimeout(timer);
        // The first report for an id wins. Aborting can make a pending read reject later, and that
        // late report stops here because the entry is gone.
        if (fetches[id] !== entry) return;
        delete fetches[id];
        var n = bytes ? bytes.length : 0;
        // One byte more than the body, so an empty body still asks for a non-zero size. Both
        // buffers are freed right after the call, so tw_http_finished has to copy what it keeps.
        var body = _malloc(n + 1);
        if (n) HEAPU8.set(bytes, body);
        var errLen = lengthBytesUTF8(error) + 1;
        var err = _malloc(errLen);
        stringToUTF8(error, err, errLen);
        _tw_http_finished(id, ok ? 1 : 0, status, body, n, err);
        _free(body);
        _free(err);
    }
    function tooLarge() { return "response larger than " + maxBytes + " bytes"; }
    fetch(url, { method: "GET", redirect: "follow", cache: "no-store", credentials: "omit", signal: ctl.signal })
        .then(function(res) {
            if ((res.url || url).slice(0, 8).toLowerCase() !== "https://") {
                ctl.abort();
                return report(false, res.status, null, "redirected to a non-https address");
            }
            if (res.status < 200 || res.status > 299) {
                ctl.abort();
                return report(false, res.status, null, "HTTP " + res.status);
            }
            // A missing header reads as null and becomes 0, which passes; the count in pump then
            // enforces the cap on the bytes that arrive.
            var declared = Number(res.headers.get("Content-Length"));
            if (declared > maxBytes) {
                ctl.abort();
                return report(false, res.status, null, tooLarge());
            }
            var reader = res.body.getReader();
            var chunks = [];
            var total = 0;
            function pump() {
                return reader.read().then(function(part) {
                    if (part.done) {
                        var all = new Uint8Array(total);
                        var at = 0;
                        for (var i = 0; i < chunks.length; ++i) { all.set(chunks[i], at); at += chunks[i].length; }
                        return report(true, res.status, all, "");
                    }
                    // Counted before the chunk is kept. With a cap of 1048576, exactly that many
                    // bytes pass and one more aborts.
                    total += part.value.length;
                    if (total > maxBytes) {
                        ctl.abort();
                        return report(false, res.status, null, tooLarge());
                    }
                    chunks.push(part.value);
                    return pump();
                });
            }
            // Failures while reading keep the status that already arrived, whereas the outer catch
            // reports 0. In both, entry.why puts a timeout or cancel ahead of the browser's own
            // message.
            return pump().catch(function(e) {
                report(false, res.status, null, entry.why || ("body interrupted: " + e));
            });
        })
        .catch(function(e) {
            report(false, 0, null, entry.why || ("network error (refused, unreachable, TLS or CORS): " + e.message));
        });
});

// Only sets the reason and aborts: the rejected fetch then reports through the usual path. The
// reason is set first so that the handler finds it. An id already reported has no entry and is
// ignored.
EM_JS(void, tw_fetch_cancel, (int id), {
    var fetches = Module.twFetches || {};
    var entry = fetches[id];
    if (!entry) return;
    entry.why = "cancelled";
    entry.ctl.abort();
});
// clang-format on

std::unique_ptr<HttpRequest> HttpRequest::Start(std::string url, HttpOptions options) {
    std::unique_ptr<HttpRequest> r(new HttpRequest(std::move(url), std::move(options)));
    // A refused address is finished before Start returns and never enters the table, so Cancel and
    // the destructor find no id for it.
    if (!IsHttps(r->url)) {
        HttpResult fail;
        fail.Error = "only https addresses are allowed";
        r->Finish(std::move(fail));
        return r;
    }
    int id = nextId++;
    HttpWebBackend::InFlight()[id] = r.get();
    tw_fetch_start(id, r->url.c_str(), static_cast<double>(r->options.TimeoutMs),
                   static_cast<double>(r->options.MaxBodyBytes));
    return r;
}

HttpRequest::HttpRequest(std::string url_, HttpOptions options_)
    : url(std::move(url_)), options(std::move(options_)) {}

HttpRequest::~HttpRequest() {
    int id = HttpWebBackend::IdOf(this);
    if (id == 0) return;
    // Erased before the abort, so the report that follows finds no request and never touches the
    // destroyed object.
    HttpWebBackend::InFlight().erase(id);
    tw_fetch_cancel(id);
}

void HttpRequest::Cancel() {
    cancelled.store(true);
    if (int id = HttpWebBackend::IdOf(this)) tw_fetch_cancel(id);
}

}  // namespace tw

// Called by name from the JavaScript above, so KEEPALIVE is needed to stop the linker from
// dropping it.
extern "C" EMSCRIPTEN_KEEPALIVE void tw_http_finished(int id, int ok, int status, const char* body,
                                                      int length, const char* error) {
    auto& inFlight = tw::HttpWebBackend::InFlight();
    auto it = inFlight.find(id);
    if (it == inFlight.end()) return;
    tw::HttpRequest* r = it->second;
    inFlight.erase(it);
    tw::HttpResult result;
    result.Ok = ok != 0;
    result.Status = status;
    if (result.Ok)
        result.Body.assign(body, static_cast<size_t>(length));
    else
        result.Error = error;
    tw::HttpWebBackend::Finish(r, std::move(result));
}
#endif  // __EMSCRIPTEN__
