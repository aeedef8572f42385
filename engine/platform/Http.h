#pragma once
// Asynchronous HTTPS GET. The transfer runs on its own worker thread (libcurl's first use of
// the CA bundle alone costs tens of milliseconds); the main thread polls Done() once a frame
// and reads the result when it is there. TLS verification of peer and host is always on and
// only https is spoken, redirects included.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tw {

struct HttpResult;

struct HttpOptions {
    /// Limit on the whole request (connect, TLS, redirects, body), in milliseconds.
    long TimeoutMs = 8000;
    /// Extra PEM certificates to trust in addition to the system bundle (a development or
    /// self-hosted server). Empty: the system bundle alone.
    std::string CaFile;
    /// Bodies larger than this abort the transfer; nothing of them is delivered.
    size_t MaxBodyBytes = size_t{1} << 20;
    /// Runs once with the finished result just before Done() turns true: on the worker thread,
    /// so the caller's heavy reading of the body (parsing) never costs a frame. It must not
    /// touch anything the main thread uses meanwhile.
    std::function<void(const HttpResult&)> OnWorker;
};

struct HttpResult {
    /// A 2xx answer whose whole body arrived.
    bool Ok = false;
    /// HTTP status of the last answer; 0 when none came.
    long Status = 0;
    /// The body; empty unless Ok.
    std::string Body;
    /// Why it failed, for a log line; empty when Ok.
    std::string Error;
};

class HttpRequest {
public:
    /// Starts a GET of url and returns at once. An address that is not https fails without
    /// touching the network (Done() is already true).
    static std::unique_ptr<HttpRequest> Start(std::string url, HttpOptions options = {});

    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    /// Cancels a transfer in flight and waits for the worker to let go (a few milliseconds).
    ~HttpRequest();

    const std::string& Url() const { return url; }
    /// Non-blocking: has the result arrived?
    bool Done() const { return done.load(std::memory_order_acquire); }
    /// The outcome once Done(); before that an empty failure (never a half-written result).
    const HttpResult& Result() const { return Done() ? result : pending; }
    /// Asks the transfer to stop; it finishes soon after with the error "cancelled".
    void Cancel();

private:
    // The browser build's transfer (HttpWeb.cpp) finishes requests from the page's fetch.
    friend struct HttpWebBackend;
    HttpRequest(std::string url, HttpOptions options);
    void Run();
    // Cancels and joins the worker; the caller holds the live-request lock.
    void Stop();
    static void InitOnce();
    static void StopAllAtExit();
    void Finish(HttpResult r);

    std::string url;
    HttpOptions options;
    HttpResult result;
    HttpResult pending;
    std::atomic<bool> done{false};
    std::atomic<bool> cancelled{false};
    // The worker's multi handle while it exists, so Cancel() can wake it from its poll.
    std::mutex wakeMutex;
    void* multi = nullptr;
    std::thread worker;
};

}  // namespace tw
