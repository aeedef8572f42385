#include "engine/platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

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

bool ReadFile(const std::string& path, std::string& out, size_t maxBytes, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    // Non-blocking open so that a FIFO planted at the path cannot hang the game.
    int fd = OpenRetry(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(std::strerror(errno));
    std::string text;
    bool ok = false;
    std::string why;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        why = tooLarge;
    } else {
        text.reserve(static_cast<size_t>(st.st_size));
        char buf[16384];
        ok = true;
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                why = std::strerror(errno);
                ok = false;
                break;
            }
            if (n == 0) break;
            if (text.size() + static_cast<size_t>(n) > maxBytes) {  // grew while reading
                why = tooLarge;
                ok = false;
                break;
            }
            text.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    if (!ok) return fail(why);
    out = std::move(text);
    return true;
}

bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error) {
    auto fail = [&](int e) {
        if (error) *error = std::strerror(e);
        return false;
    };
    if (path.empty()) return fail(ENOENT);
    // A unique temporary name: two writers of the same target never share a half-written file.
    std::string tmp = path + ".tmp-XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno);
    int e = 0;
    if (!WriteAll(fd, data) || !SyncRetry(fd)) e = errno;
    // close() can report a deferred write error (NFS and the like).
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) e = errno;
    if (e != 0) {
        ::unlink(tmp.c_str());
        return fail(e);
    }
    // Make the rename itself durable. Some file systems cannot sync a folder (EINVAL); the
    // new content is in place there, as durable as that file system allows.
    int dir = OpenRetry(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return fail(errno);
    bool synced = SyncRetry(dir) || errno == EINVAL;
    e = errno;
    ::close(dir);
    // In the browser the folder lives in memory until it is stored in IndexedDB.
    if (synced) WebStorage::Persist(path);
    return synced || fail(e);
}

int CleanTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const std::string prefix = fs::path(path).filename().string() + ".tmp-";
    constexpr size_t Unique = 6;  // mkostemp's XXXXXX
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(FolderOf(path), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + Unique || !name.starts_with(prefix)) continue;
        std::error_code rm;
        if (it->is_regular_file(rm) && fs::remove(it->path(), rm)) ++removed;
    }
    return removed;
}

}  // namespace tw
