#include "engine/render/PngFile.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tw {
namespace {

bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

}  // namespace

bool PngFile::Write(const std::string& path, int width, int height,
                    const std::vector<uint8_t>& rgba, std::string* error) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return Fail(error, "no image to write");
    if (path.empty()) return Fail(error, "no file name");
    // Only a regular file (or nothing yet) is ever replaced: a device, a folder or a FIFO at
    // the path stays exactly as it was.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return Fail(error, S_ISDIR(st.st_mode) ? "a folder is in the way" : "not a regular file");

    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
        rgb[i * 3 + 0] = rgba[i * 4 + 0];
        rgb[i * 3 + 1] = rgba[i * 4 + 1];
        rgb[i * 3 + 2] = rgba[i * 4 + 2];
    }

    // Written beside the target and renamed over it, so the target is the old file or the
    // whole new one; on failure only our temporary file is removed.
    std::string tmp = path + ".tmp-XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail(error, std::string("cannot create a file beside it: ") + std::strerror(errno));
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    FILE* out = ::fdopen(fd, "wb");
    if (!out) {
        int e = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return Fail(error, std::strerror(e));
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // A negative stride walks the rows bottom-up, so the file reads top row first.
    png_int_32 stride = -static_cast<png_int_32>(width * 3);
    std::string why;
    errno = 0;
    if (!png_image_write_to_stdio(&image, out, 0, rgb.data(), stride, nullptr))
        why = image.message[0] ? image.message : "cannot write the image";
    png_image_free(&image);
    if (why.empty() && (std::fflush(out) != 0 || ::fsync(fd) != 0)) why = std::strerror(errno);
    if (std::fclose(out) != 0 && why.empty()) why = std::strerror(errno);
    if (why.empty() && ::rename(tmp.c_str(), path.c_str()) != 0) why = std::strerror(errno);
    if (!why.empty()) {
        ::unlink(tmp.c_str());
        return Fail(error, why);
    }
    return true;
}

}  // namespace tw
