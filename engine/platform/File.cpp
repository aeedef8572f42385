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

std::string ReplaceRefusal(const std::string& path, LinkAtPath links) {
    if (path.empty()) return std::strerror(ENOENT);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
    if (S_ISREG(st.st_mode)) return "";
    if (S_ISDIR(st.st_mode)) return "a folder is in the way";
    // Renaming over a link would replace the link; writing through it, the file it names.
    if (S_ISLNK(st.st_mode))
        return links == LinkAtPath::Replace ? "" : "a symbolic link is in the way";
    return "not a regular file";
}

bool FileReplacement::Begin(const std::string& path, bool shared, std::string* error,
                            LinkAtPath linkAtPath) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    Discard();
    links = linkAtPath;
    if (std::string why = ReplaceRefusal(path, links); !why.empty()) return fail(why);
    // A unique name made with O_EXCL: never a file, link or FIFO someone put there, and two
    // writers of one target never share a half-written file.
    std::string name = path + ".tmp-XXXXXX";
    int made = ::mkostemp(name.data(), O_CLOEXEC);
    if (made < 0) return fail(std::strerror(errno));
    if (shared) {
        // mkostemp makes 0600; a picture is for the player to pass around like any new file.
        static const mode_t mask = [] {
            mode_t m = ::umask(0);
            ::umask(m);
            return m;
        }();
        ::fchmod(made, 0666 & ~mask);
    }
    target = path;
    temp = std::move(name);
    fd = made;
    return true;
}

bool FileReplacement::Commit(std::string* error) {
    auto fail = [&](std::string why) {
        Discard();
        if (error) *error = std::move(why);
        return false;
    };
    if (fd < 0) return fail("nothing to write");
    int e = SyncRetry(fd) ? 0 : errno;
    // close() can report a deferred write error (NFS and the like).
    if (::close(fd) != 0 && e == 0) e = errno;
    fd = -1;
    if (e != 0) return fail(std::strerror(e));
    // The target was checked when the write began; whatever was planted since is not replaced.
    if (std::string why = ReplaceRefusal(target, links); !why.empty()) return fail(why);
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(std::strerror(errno));
    temp.clear();
    // Make the rename itself durable. Some file systems cannot sync a folder (EINVAL); the
    // new content is in place there, as durable as that file system allows.
    int dir = OpenRetry(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return fail(std::strerror(errno));
    bool synced = SyncRetry(dir) || errno == EINVAL;
    e = errno;
    ::close(dir);
    if (!synced) return fail(std::strerror(e));
    // In the browser the folder lives in memory until it is stored in IndexedDB.
    WebStorage::Persist(target);
    return true;
}

void FileReplacement::Discard() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!temp.empty()) ::unlink(temp.c_str());
    temp.clear();
}

bool CanReplaceFile(const std::string& path, std::string* error) {
    FileReplacement probe;
    return probe.Begin(path, false, error);
}

bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error,
                     LinkAtPath links) {
    FileReplacement file;
    if (!file.Begin(path, false, error, links)) return false;
    if (!WriteAll(file.Fd(), data)) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    return file.Commit(error);
}

namespace {

// Removes the regular files in folder named "<stem>.tmp-XXXXXX" whose stem is taken.
template <class Stem>
int CleanTemporariesIn(const std::string& folder, Stem taken) {
    namespace fs = std::filesystem;
    constexpr std::string_view Tail = ".tmp-";
    constexpr size_t Unique = 6;  // mkostemp's XXXXXX
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() < Tail.size() + Unique) continue;
        const std::string_view stem(name.data(), name.size() - Tail.size() - Unique);
        if (std::string_view(name).substr(stem.size(), Tail.size()) != Tail || !taken(stem))
            continue;
        // Ours are never links: a link of that name is someone else's and stays.
        std::error_code rm;
        if (it->symlink_status(rm).type() == fs::file_type::regular && fs::remove(it->path(), rm))
            ++removed;
    }
    return removed;
}

}  // namespace

int CleanTemporaries(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    return CleanTemporariesIn(FolderOf(path), [&](std::string_view stem) { return stem == name; });
}

int CleanTemporaries(const std::string& folder, std::string_view prefix, std::string_view suffix) {
    return CleanTemporariesIn(folder, [&](std::string_view stem) {
        return stem.size() >= prefix.size() + suffix.size() && stem.starts_with(prefix) &&
               stem.ends_with(suffix);
    });
}

}  // namespace tw
