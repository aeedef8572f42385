#include "engine/render/PngFile.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/platform/File.h"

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
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
        rgb[i * 3 + 0] = rgba[i * 4 + 0];
        rgb[i * 3 + 1] = rgba[i * 4 + 1];
        rgb[i * 3 + 2] = rgba[i * 4 + 2];
    }

    // Written beside the target and renamed over it, so the target is the old file or the
    // whole new one; only a regular file (or nothing yet) is ever replaced.
    FileReplacement file;
    std::string why;
    if (!file.Begin(path, true, &why)) return Fail(error, why);
    // libpng writes through stdio, which closes its descriptor; ours stays open for the sync.
    int dup = ::fcntl(file.Fd(), F_DUPFD_CLOEXEC, 0);
    FILE* out = dup < 0 ? nullptr : ::fdopen(dup, "wb");
    if (!out) {
        why = std::strerror(errno);
        if (dup >= 0) ::close(dup);
        return Fail(error, why);
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // A negative stride walks the rows bottom-up, so the file reads top row first.
    png_int_32 stride = -static_cast<png_int_32>(width * 3);
    errno = 0;
    if (!png_image_write_to_stdio(&image, out, 0, rgb.data(), stride, nullptr))
        why = image.message[0] ? image.message : "cannot write the image";
    png_image_free(&image);
    if (std::fclose(out) != 0 && why.empty()) why = std::strerror(errno);
    if (!why.empty() || !file.Commit(&why)) return Fail(error, why);
    return true;
}

}  // namespace tw
