/*
 * Makes two self-signed certificates in a temporary folder, starts the Python HTTPS server as a
 * child that presents the first, and learns its port from the lines it prints. The constructor
 * returns only after the start-up lines have arrived, so a test can connect at once. Two pipes tie
 * the processes together: the child's input, which it watches, and its output, which is read only
 * during the start. Stop undoes all of it and serves both the destructor and failures during
 * construction.
 */
#include "tests/support/HttpsServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// Finds the program through PATH and discards its output. The result is its exit code, or -1 when
// it could not start or was ended by a signal.
int RunAndWait(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void MakeCertificate(const std::string& cert, const std::string& key) {
    // -nodes leaves the key without a passphrase, so the server can load it unattended. The
    // address is also given as a subjectAltName because TLS clients match an IP address against
    // that entry.
    int rc = RunAndWait({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                         "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                         "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key,
                         "-out", cert});
    if (rc != 0) throw std::runtime_error("HttpsServer: openssl could not make a certificate");
}

// Reads the server's start-up lines until "url:"; returns the "port:" value.
int ReadPort(int fd) {
    // While "url: " is absent the inner find gives npos, and a search starting there fails too, so
    // one condition covers both the missing line and the unfinished one.
    std::string text;
    // One deadline covers the whole wait: each poll gets only the time left, so output arriving in
    // small pieces cannot stretch it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The whole last line: the server must never find its output pipe closed mid-line.
    while (text.find('\n', text.find("url: ")) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw std::runtime_error("HttpsServer: no start within 20 s");
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        // A timeout goes back to the top, where the deadline check throws.
        if (r <= 0) continue;
        char buf[512];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("HttpsServer: server exited at start: " + text);
        text.append(buf, static_cast<size_t>(n));
    }
    auto at = text.find("port: ");
    if (at == std::string::npos) throw std::runtime_error("HttpsServer: no port in " + text);
    return std::atoi(text.c_str() + at + 6);
}

}  // namespace

HttpsServer::HttpsServer(Options options) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tw-https-XXXXXX";
    // mkdtemp replaces the X's in the string itself, so pattern holds the real folder name
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("HttpsServer: no temporary folder");
    folder = pattern;
    // Only this subfolder is served; the certificates and keys lie beside it, out of the server's
    // reach by URL.
    root = folder + "/www";
    fs::create_directories(root);
    caFile = folder + "/cert.pem";
    strangerCaFile = folder + "/stranger.pem";
    try {
        MakeCertificate(caFile, folder + "/key.pem");
        MakeCertificate(strangerCaFile, folder + "/stranger-key.pem");
    } catch (...) {
        fs::remove_all(folder);
        throw;
    }

    std::vector<std::string> args = {"python3",
                                     TW_SOURCE_DIR "/tools/https-serve",
                                     root,
                                     "0",
                                     "--cert",
                                     caFile,
                                     "--key",
                                     folder + "/key.pem",
                                     "--watch-stdin",
                                     "--quiet"};
    switch (options.Serve) {
        case Mode::Files:
            break;
        case Mode::Status:
            args.insert(args.end(), {"--status", std::to_string(options.StatusCode)});
            break;
        case Mode::Silent:
            args.push_back("--silent");
            break;
        case Mode::BigBody:
            args.insert(args.end(), {"--body-size", std::to_string(options.BodyBytes)});
            if (!options.SendLength) args.push_back("--no-length");
            break;
        case Mode::Redirect:
            args.insert(args.end(), {"--redirect", options.Location});
            break;
    }
    // The argument array is built before the fork because the child must not allocate memory. It
    // points into args, which must not change from here on.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int in[2], out[2];
    // Close-on-exec keeps these descriptors out of the server and other spawned programs; the
    // copies dup2 makes on 0 and 1 do not carry the flag and survive the exec.
    if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("HttpsServer: pipe");
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        throw std::runtime_error("HttpsServer: pipe");
    }
    pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
        // Child: only async-signal-safe calls until exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Had the parent died before prctl took effect, its death signal would never come; a
        // changed parent id reveals that.
        if (getppid() != parent) _exit(1);
        dup2(in[0], 0);
        dup2(out[1], 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    // While we held this write end, a server that died at start would never show up as end of file
    // in ReadPort.
    close(out[1]);
    toChild = in[1];
    if (pid < 0) {
        close(out[0]);
        Stop();
        throw std::runtime_error("HttpsServer: fork failed");
    }
    fromChild = out[0];
    try {
        port = ReadPort(fromChild);
    } catch (...) {
        Stop();
        throw;
    }
}

HttpsServer::~HttpsServer() {
    Stop();
}

void HttpsServer::Stop() {
    // The test matters beyond tidiness: kill with -1 would signal every process we may signal.
    // Resetting pid and the descriptors lets Stop run again without harm.
    if (pid > 0) {
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
    }
    if (toChild >= 0) close(toChild);
    if (fromChild >= 0) close(fromChild);
    toChild = fromChild = -1;
    // The error_code form does not throw on a failed removal, which matters because the destructor
    // comes through here.
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
}

std::string HttpsServer::Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port) + path;
}

void HttpsServer::Put(const std::string& path, const std::string& content) const {
    // An absolute path would replace root here instead of extending it.
    fs::path file = fs::path(root) / path;
    fs::create_directories(file.parent_path());
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f << content;
    if (!f) throw std::runtime_error("HttpsServer: cannot write " + file.string());
}

}  // namespace tw::test
