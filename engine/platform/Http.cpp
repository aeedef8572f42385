/*
 * Fetches an HTTPS address with a GET on one worker thread per request. Start refuses other
 * schemes at once; otherwise it launches Run, which drives a libcurl multi handle until the
 * transfer ends or is cancelled, and Finish then publishes the result. Cancel may come from
 * another thread, so wakeMutex guards the multi pointer it uses to wake the worker. A process-wide
 * list of requests lets the exit handler stop and join the workers still running.
 */
#include "engine/platform/Http.h"

// The native transfer on libcurl; the browser build's is HttpWeb.cpp (Finish is shared).
#ifndef __EMSCRIPTEN__

#include <curl/curl.h>
#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/platform/File.h"
#endif  // __EMSCRIPTEN__

namespace tw {
#ifndef __EMSCRIPTEN__
namespace {

// Requests whose worker may still run. At exit they are cancelled and joined before
// OpenSSL's own exit handler frees its state: a request held by a static would otherwise be
// torn down after it. Never destroyed, so it outlives every static.
struct Live {
    // Guards the list and is held while workers are joined; Run itself does not lock it.
    std::mutex mutex;
    // Not owned: each request takes itself off the list in its destructor.
    std::vector<HttpRequest*> requests;
};
Live& LiveRequests() {
    static Live* live = new Live;
    return *live;
}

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

struct Sink {
    std::string* body;
    size_t cap;
    bool overflow = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    // The body never grows past cap, so the subtraction cannot wrap. With cap 10 and 8 bytes
    // stored, 2 more fit and 3 abort the transfer.
    if (n > sink->cap - sink->body->size()) {
        sink->overflow = true;
        return 0;  // anything but n aborts the transfer
    }
    sink->body->append(data, n);
    return n;
}

std::string TooLarge(size_t cap) {
    return "response larger than " + std::to_string(cap) + " bytes";
}

}  // namespace

void HttpRequest::InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Creates the list before the exit handler that uses it is registered.
        LiveRequests();
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // Registered after OpenSSL's handler (curl_global_init sets it up), so it runs first.
        std::atexit(StopAllAtExit);
    });
}

void HttpRequest::StopAllAtExit() {
    Live& live = LiveRequests();
    std::lock_guard lock(live.mutex);
    for (HttpRequest* r : live.requests) r->Stop();
    live.requests.clear();
}

std::unique_ptr<HttpRequest> HttpRequest::Start(std::string url, HttpOptions options) {
    std::unique_ptr<HttpRequest> r(new HttpRequest(std::move(url), std::move(options)));
    if (!IsHttps(r->url)) {
        HttpResult fail;
        fail.Error = "only https addresses are allowed";
        // No thread exists for a refused address, so OnWorker runs on the caller's thread before
        // Start returns.
        r->Finish(std::move(fail));
        return r;
    }
    InitOnce();
    Live& live = LiveRequests();
    // Held over both steps, so the exit handler cannot find a request between its thread starting
    // and its listing.
    std::lock_guard lock(live.mutex);
    r->worker = std::thread([p = r.get()] { p->Run(); });
    live.requests.push_back(r.get());
    return r;
}

HttpRequest::HttpRequest(std::string url_, HttpOptions options_)
    : url(std::move(url_)), options(std::move(options_)) {}

// Waits for the worker, because Run uses this object until it returns. After StopAllAtExit the
// erase finds nothing and the thread is no longer joinable.
HttpRequest::~HttpRequest() {
    Live& live = LiveRequests();
    std::lock_guard lock(live.mutex);
    std::erase(live.requests, this);
    Stop();
}

void HttpRequest::Stop() {
    Cancel();
    if (worker.joinable()) worker.join();
}

void HttpRequest::Cancel() {
    // Set before the wake-up, so a worker roused from its poll sees the flag. If multi is not
    // published yet, the worker's first loop check catches it instead.
    cancelled.store(true);
    std::lock_guard lock(wakeMutex);
    if (multi) curl_multi_wakeup(static_cast<CURLM*>(multi));
}

#endif  // __EMSCRIPTEN__

// Shared with the browser's transfer, which calls it on the main thread.
void HttpRequest::Finish(HttpResult r) {
    // A failed request hands out no partial body, such as the bytes received before an overflow.
    if (!r.Ok) r.Body.clear();
    if (options.OnWorker) options.OnWorker(r);
    result = std::move(r);
    // Stored last: a thread that reads done as true with acquire ordering also sees the finished
    // result and the effects of OnWorker.
    done.store(true, std::memory_order_release);
}

#ifndef __EMSCRIPTEN__

void HttpRequest::Run() {
    // A peer closing mid-write must not kill the process; keep SIGPIPE off this thread.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    HttpResult r;
    CURL* easy = curl_easy_init();
    CURLM* m = curl_multi_init();
    if (!easy || !m) {
        if (easy) curl_easy_cleanup(easy);
        if (m) curl_multi_cleanup(m);
        r.Error = "cannot start a transfer";
        Finish(std::move(r));
        return;
    }

    char errorText[CURL_ERROR_SIZE] = {};
    // Points into r, so r must stay in place until the transfer is over.
    Sink sink{&r.Body, options.MaxBodyBytes};
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for timeouts, which does not suit a threaded process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options.TimeoutMs);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    // Start checks only the first address; this holds redirects to https as well.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    // Refuses a response whose announced length is too large; WriteBody counts the bytes that
    // actually arrive.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(options.MaxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Tumblewick");
    // Do not wait for a pending name lookup when cancelled.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);

    bool ready = true;
    // Declared out here because the blob below is not copied: libcurl reads this memory during the
    // transfer.
    std::string trust;
    if (!options.CaFile.empty()) {
        // CURLOPT_CAINFO would replace the system bundle; a blob of both keeps the public
        // authorities trusted next to the extra certificate.
        std::string extra;
        if (!ReadFile(options.CaFile, extra)) {
            r.Error = "cannot read CA file " + options.CaFile;
            ready = false;
        } else {
            char* system = nullptr;
            curl_easy_getinfo(easy, CURLINFO_CAINFO, &system);
            // The newline keeps the two certificate texts apart when the system bundle does not
            // end in one.
            if (system && ReadFile(system, trust)) trust += '\n';
            trust += extra;
            curl_blob blob{trust.data(), trust.size(), CURL_BLOB_NOCOPY};
            curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
        }
    }

    CURLcode code = CURLE_OK;
    if (ready) {
        {
            std::lock_guard lock(wakeMutex);
            multi = m;
        }
        curl_multi_add_handle(m, easy);
        int running = 1;
        while (!cancelled.load()) {
            if (curl_multi_perform(m, &running) != CURLM_OK || running == 0) break;
            // Sleeps until there is socket activity, a libcurl timer is due, Cancel wakes it, or a
            // second passes. A wake-up sent just before the poll still ends it at once.
            curl_multi_poll(m, nullptr, 0, 1000, nullptr);
        }
        int left = 0;
        bool finished = false;
        // Read even after a cancel, so a transfer that had already completed keeps its real
        // outcome.
        while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
            if (msg->msg == CURLMSG_DONE) {
                code = msg->data.result;
                finished = true;
            }
        }
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.Status);
        if (!finished) {
            r.Error = cancelled.load() ? "cancelled" : "transfer stopped";
        } else if (sink.overflow || code == CURLE_FILESIZE_EXCEEDED) {
            r.Error = TooLarge(options.MaxBodyBytes);
        } else if (r.Status >= 400 || code == CURLE_HTTP_RETURNED_ERROR) {
            r.Error = "HTTP " + std::to_string(r.Status);
        } else if (code != CURLE_OK) {
            // The buffer stays empty when libcurl has no details, so its generic text for the code
            // stands in.
            r.Error = errorText[0] ? errorText : curl_easy_strerror(code);
        } else if (r.Status < 200 || r.Status > 299) {
            r.Error = "HTTP " + std::to_string(r.Status);
        } else {
            r.Ok = true;
        }
        {
            std::lock_guard lock(wakeMutex);
            // Cleared under the lock before the handle is freed, so Cancel cannot wake a dead one.
            multi = nullptr;
        }
        curl_multi_remove_handle(m, easy);
    }
    curl_easy_cleanup(easy);
    curl_multi_cleanup(m);
    Finish(std::move(r));
}
#endif  // __EMSCRIPTEN__

}  // namespace tw
