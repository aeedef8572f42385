#include "engine/platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "engine/platform/WebStorage.h"

namespace tw {
namespace {

int OpenRetry(const char* path, int flags) {
    int fd;
    do fd = ::open(path, flags);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool SyncRetry(int fd) {
    int r;
    do r = ::fsync(fd);
    while (r < 0 && errno == EINTR);
    return r == 0;
}

std::string FolderOf(const std::string& path) {
    std::string dir = std::filesystem::path(path).parent_path().string();
    return dir.empty() ? std::string(".") : dir;
}

}  // namespace

bool ReadFile(const std::string& path, std::string& out, size_t maxBytes) {
    // Non-blocking open so that a FIFO planted at the path cannot hang the game.
    int fd = OpenRetry(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    std::string text;
    bool ok = false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<unsigned long long>(st.st_size) <= maxBytes) {
        text.reserve(static_cast<size_t>(st.st_size));
        char buf[16384];
        ok = true;
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            if (n == 0) break;
            if (text.size() + static_cast<size_t>(n) > maxBytes) {  // grew while reading
                ok = false;
                break;
            }
            text.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    if (ok) out = std::move(text);
    return ok;
}

bool WriteFileAtomic(const std::string& path, std::string_view data) {
    if (path.empty()) return false;
    // A unique temporary name: two writers of the same target never share a half-written file.
    std::string tmp = path + ".tmp-XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, data) && SyncRetry(fd);
    // close() can report a deferred write error (NFS and the like).
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable. Some file systems cannot sync a folder (EINVAL); the
    // new content is in place there, as durable as that file system allows.
    int dir = OpenRetry(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    bool synced = SyncRetry(dir) || errno == EINVAL;
    ::close(dir);
    // In the browser the folder lives in memory until it is stored in IndexedDB.
    if (synced) WebStorage::Persist(path);
    return synced;
}

}  // namespace tw
