/*
 * Runs HttpRequest against loopback servers and checks the success flag, status, body and error
 * text that end up in HttpResult. Most tests go through Get, which starts a request, polls it with
 * Await and returns a copy of the result. Tests that watch a request in flight call
 * HttpRequest::Start themselves and keep the returned pointer alive while they use its result.
 * Trusting supplies the CA file of the server under test, without which its certificate is refused
 * before any HTTP status arrives.
 */
#include "engine/platform/Http.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "tests/support/HttpsServer.h"

namespace tw {
namespace {

using test::HttpsServer;
using Clock = std::chrono::steady_clock;

// The frame loop's view: poll once per "frame" until the result is there.
const HttpResult& Await(HttpRequest& request, int* frames = nullptr) {
    // Far beyond the 8 s default timeout, so it only matters for a request that hangs: the loop
    // ends and the expectation below reports it.
    auto give_up = Clock::now() + std::chrono::seconds(30);
    int n = 0;
    while (!request.Done() && Clock::now() < give_up) {
        ++n;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The number of polls that found the request unfinished; a request that is done at once gives
    // 0.
    if (frames) *frames = n;
    EXPECT_TRUE(request.Done()) << "no result within 30 s";
    // Returned by reference, so the caller keeps the request alive while using it.
    return request.Result();
}

HttpResult Get(const std::string& url, HttpOptions options) {
    auto request = HttpRequest::Start(url, options);
    // Returning by value copies the result before the request is destroyed at the end of this
    // function.
    return Await(*request);
}

HttpOptions Trusting(const HttpsServer& server) {
    HttpOptions o;
    o.CaFile = server.CaFile();
    return o;
}

int UnusedPort() {
    // The port in the address stays 0, so bind lets the kernel pick a free one; getsockname reads
    // back which, and closing the socket leaves nothing listening there.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

TEST(Http, DeliversServedDocumentAndEmptyBody) {
    HttpsServer server;
    const std::string doc = "{\"configVersion\": 3, \"news\": \"Привет\"}";
    server.Put("api/config.json", doc);
    server.Put("empty.json", "");

    HttpResult r = Get(server.Url("/api/config.json?t=638000000000000000"), Trusting(server));
    EXPECT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.Body, doc);
    EXPECT_EQ(r.Error, "");

    // An empty body with status 200 is a success, so callers cannot take emptiness for failure.
    r = Get(server.Url("/empty.json"), Trusting(server));
    EXPECT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.Body, "");
}

TEST(Http, WorkerHookSeesTheResultOffTheCallingThreadBeforeDone) {
    HttpsServer server;
    server.Put("doc.json", "{\"a\": 1}");
    struct Seen {
        std::thread::id thread;
        std::string body;
        int calls = 0;
    };
    // The hook's copy of the pointer keeps Seen alive even if a failed ASSERT leaves the test
    // early.
    auto seen = std::make_shared<Seen>();
    HttpOptions o = Trusting(server);
    o.OnWorker = [seen](const HttpResult& r) {
        // Written without a lock: the test reads these fields only after Await has seen Done(), so
        // it depends on the hook having finished before that.
        seen->thread = std::this_thread::get_id();
        seen->body = r.Body;
        ++seen->calls;
    };
    auto request = HttpRequest::Start(server.Url("/doc.json"), o);
    const HttpResult& r = Await(*request);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(seen->calls, 1);
    EXPECT_EQ(seen->body, "{\"a\": 1}") << "filled before Done() was true";
    EXPECT_NE(seen->thread, std::this_thread::get_id());
    // Destroying a finished request must not run the hook a second time.
    request.reset();
    EXPECT_EQ(seen->calls, 1);
}

TEST(Http, ErrorStatusesFailWithStatusInText) {
    for (int status : {404, 500}) {
        HttpsServer server(HttpsServer::Answering(status));
        HttpResult r = Get(server.Url("/api/config.json"), Trusting(server));
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Status, status);
        EXPECT_EQ(r.Error, "HTTP " + std::to_string(status));
        EXPECT_EQ(r.Body, "") << "an error page is not a document";
    }
    // A missing file on a folder server is the everyday 404.
    HttpsServer files;
    HttpResult r = Get(files.Url("/api/config.json"), Trusting(files));
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Status, 404);
}

TEST(Http, NoServerListeningFails) {
    HttpResult r = Get("https://127.0.0.1:" + std::to_string(UnusedPort()) + "/", {});
    EXPECT_FALSE(r.Ok);
    // Status stays 0 when no HTTP answer came back, which tells a failed connection from an error
    // status such as 404.
    EXPECT_EQ(r.Status, 0);
    EXPECT_NE(r.Error, "");
}

TEST(Http, SilentServerTimesOutWhileFramesKeepRunning) {
    HttpsServer server(HttpsServer::Mute());
    HttpOptions o = Trusting(server);
    o.TimeoutMs = 1500;
    auto start = Clock::now();
    auto request = HttpRequest::Start(server.Url("/api/config.json"), o);
    // Start returns while the transfer is still waiting on the mute server.
    EXPECT_FALSE(request->Done());
    int frames = 0;
    const HttpResult& r = Await(*request, &frames);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Error.find("timed out"), std::string::npos) << r.Error;
    // Just under the configured 1500 ms, so a request that gives up early is caught while timer
    // rounding is tolerated.
    EXPECT_GE(seconds, 1.4);
    EXPECT_LT(seconds, 6.0) << "the configured timeout, not the 8 s default";
    // 5 ms frames over 1.5 s: the loop was never held up by the transfer.
    EXPECT_GT(frames, 100);
}

TEST(Http, BodiesOverTheCapAreRefusedWhole) {
    const size_t cap = HttpOptions{}.MaxBodyBytes;
    // Pinned because the error text expected below spells out 1 << 20 = 1048576.
    ASSERT_EQ(cap, size_t{1} << 20);
    struct Case {
        size_t bytes;
        bool sendLength;
        bool ok;
    } cases[] = {
        {cap + 1, false, false},         // streamed: stopped by counting
        {size_t{2} << 20, true, false},  // announced: refused before the body
        {cap, false, true},              // exactly the cap is fine
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes, length sent " << c.sendLength);
        HttpsServer server(HttpsServer::Big(c.bytes, c.sendLength));
        HttpResult r = Get(server.Url("/big"), Trusting(server));
        EXPECT_EQ(r.Ok, c.ok) << r.Error;
        if (c.ok) {
            EXPECT_EQ(r.Body.size(), c.bytes);
        } else {
            EXPECT_EQ(r.Error, "response larger than 1048576 bytes");
            EXPECT_EQ(r.Body, "") << "nothing partial is delivered";
        }
    }
    // The cap is an option.
    HttpsServer files;
    // One byte over the lowered cap of 100.
    files.Put("doc.json", std::string(101, ' '));
    HttpOptions small = Trusting(files);
    small.MaxBodyBytes = 100;
    HttpResult r = Get(files.Url("/doc.json"), small);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, "response larger than 100 bytes");
}

TEST(Http, UntrustedCertificatesAreRefused) {
    HttpsServer server;
    server.Put("doc.json", "{}");
    HttpOptions stranger;
    stranger.CaFile = server.StrangerCaFile();
    HttpOptions missing;
    missing.CaFile = server.Root() + "/no-such-ca.pem";
    // Default options, another authority's file and a path that does not exist must all fail with
    // status 0, that is, before an HTTP answer is accepted.
    for (const HttpOptions& o : {HttpOptions{}, stranger, missing}) {
        SCOPED_TRACE("CA file '" + o.CaFile + "'");
        HttpResult r = Get(server.Url("/doc.json"), o);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Body, "");
        EXPECT_NE(r.Error, "");
    }
    // The text tells the causes apart: one names the certificate, the other the file that could
    // not be read.
    EXPECT_NE(Get(server.Url("/doc.json"), stranger).Error.find("certificate"), std::string::npos);
    EXPECT_EQ(Get(server.Url("/doc.json"), missing).Error, "cannot read CA file " + missing.CaFile);

    // A CA file may hold several certificates; any of them may vouch for the server.
    const std::string both = server.Root() + "/both.pem";
    {
        // The inner scope closes the stream, so the whole file is written before the request reads
        // it. The stranger's certificate comes first, so success requires reading past it.
        std::ofstream out(both);
        out << std::ifstream(server.StrangerCaFile()).rdbuf()
            << std::ifstream(server.CaFile()).rdbuf();
    }
    HttpOptions o;
    o.CaFile = both;
    HttpResult r = Get(server.Url("/doc.json"), o);
    EXPECT_TRUE(r.Ok) << r.Error;
}

TEST(Http, OnlyHttpsIsSpoken) {
    HttpsServer server;
    server.Put("doc.json", "{}");
    // Points at a running server that has the document, so the refusals below come from the scheme
    // and not from a missing host or file.
    const std::string hostPort = "127.0.0.1:" + std::to_string(server.Port());
    for (const std::string& url :
         {"http://" + hostPort + "/doc.json", "ftp://" + hostPort + "/doc.json",
          std::string("file:///etc/hostname"), hostPort + "/doc.json",
          "https:/" + hostPort + "/doc.json", std::string("https://"), std::string("")}) {
        SCOPED_TRACE(url);
        auto request = HttpRequest::Start(url, Trusting(server));
        ASSERT_TRUE(request->Done()) << "refused before any network use";
        EXPECT_FALSE(request->Result().Ok);
        EXPECT_EQ(request->Result().Error, "only https addresses are allowed");
    }
    // Case does not matter to the scheme.
    EXPECT_TRUE(Get("HTTPS://" + hostPort + "/doc.json", Trusting(server)).Ok);

    // Nor may a redirect leave https.
    HttpsServer redirect(HttpsServer::RedirectingTo("http://" + hostPort + "/doc.json"));
    HttpResult r = Get(redirect.Url("/doc.json"), Trusting(redirect));
    // Unlike the refusals above, this one comes after an answer, so the redirect's own status
    // stands beside the failure.
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Status, 302) << "the redirect was seen and not followed";
    EXPECT_NE(r.Error.find("not supported"), std::string::npos) << r.Error;
    EXPECT_EQ(r.Body, "");
}

TEST(Http, ShutdownWithTransferInFlightIsPrompt) {
    HttpsServer server(HttpsServer::Mute());
    // Destroyed mid-transfer (default 8 s timeout): returns at once, nothing touched later.
    auto request = HttpRequest::Start(server.Url("/x"), Trusting(server));
    // Gives the worker time to get into the transfer before the request is destroyed.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto start = Clock::now();
    request.reset();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 2.0);

    // Cancel without destroying: a clear result soon after.
    request = HttpRequest::Start(server.Url("/x"), Trusting(server));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    request->Cancel();
    const HttpResult& r = Await(*request);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, "cancelled");

    // Destroyed right after starting, before the worker got far.
    for (int i = 0; i < 20; ++i) HttpRequest::Start(server.Url("/x"), Trusting(server));
}

TEST(Http, ProcessExitWithTransferInFlightIsClean) {
    HttpsServer server(HttpsServer::Mute());
    // Only the calling thread survives a fork in the child, so the request and its worker are
    // started on the child's side.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Still in flight when exit() runs the static destructors.
        static std::unique_ptr<HttpRequest> held;
        // std::exit does not unwind the stack, so a local pointer would never be destroyed here;
        // the static one is.
        held = HttpRequest::Start(server.Url("/x"), Trusting(server));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Code 3 means the request had already finished, in which case the exit proved nothing
        // about a transfer in flight.
        std::exit(held->Done() ? 3 : 0);
    }
    auto give_up = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    pid_t done = 0;
    // With WNOHANG, waitpid gives 0 while the child still runs, so done is 0 after the loop only
    // if the time ran out.
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && Clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
        // Killed and reaped before FAIL, which returns from the test and would otherwise leave the
        // child behind.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the process hung at exit";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tw
