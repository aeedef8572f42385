#pragma once
// A real HTTPS server on 127.0.0.1 for tests: tools/https-serve run as a child process with a
// certificate made for it. The system picks the port, so parallel test programs never collide;
// the server dies with the fixture, and also with the test process should that crash (it
// watches a pipe from us and has a parent-death signal).
#include <sys/types.h>

#include <string>
#include <utility>

namespace tw::test {

class HttpsServer {
public:
    enum class Mode {
        Files,     ///< serve the fixture's folder (see Put)
        Status,    ///< answer everything with Options::StatusCode
        Silent,    ///< complete TLS, read the request, never answer
        BigBody,   ///< answer with Options::BodyBytes bytes
        Redirect,  ///< answer 302 to Options::Location
    };
    struct Options {
        Mode Serve = Mode::Files;
        int StatusCode = 404;
        size_t BodyBytes = size_t{2} << 20;
        /// BigBody: announce the length (refusable up front) or stream it without one.
        bool SendLength = true;
        std::string Location;
    };
    static Options Answering(int status) {
        Options o;
        o.Serve = Mode::Status;
        o.StatusCode = status;
        return o;
    }
    static Options Mute() {
        Options o;
        o.Serve = Mode::Silent;
        return o;
    }
    static Options Big(size_t bytes, bool sendLength) {
        Options o;
        o.Serve = Mode::BigBody;
        o.BodyBytes = bytes;
        o.SendLength = sendLength;
        return o;
    }
    static Options RedirectingTo(std::string location) {
        Options o;
        o.Serve = Mode::Redirect;
        o.Location = std::move(location);
        return o;
    }

    HttpsServer() : HttpsServer(Options{}) {}
    /// Starts the server and waits until it listens; throws std::runtime_error on failure.
    explicit HttpsServer(Options options);
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;
    /// Stops the server and removes its folder.
    ~HttpsServer();

    int Port() const { return port; }
    /// "https://127.0.0.1:PORT" followed by path.
    std::string Url(const std::string& path = "/") const;
    /// The certificate the server presents: the client's CA file.
    const std::string& CaFile() const { return caFile; }
    /// A second self-signed certificate for the same address that the server does not use:
    /// a client trusting only this must refuse the server.
    const std::string& StrangerCaFile() const { return strangerCaFile; }
    /// Writes a file under the served folder (Mode::Files); path relative, '/' separated.
    void Put(const std::string& path, const std::string& content) const;
    /// The served folder.
    const std::string& Root() const { return root; }

private:
    void Stop();

    std::string folder;
    std::string root;
    std::string caFile;
    std::string strangerCaFile;
    int port = 0;
    pid_t pid = -1;
    int toChild = -1;
    // Kept open while the server runs, so a late write of its never fails.
    int fromChild = -1;
};

}  // namespace tw::test
