#pragma once
// Writes screenshots.
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

class PngFile {
public:
    /// RGBA8 pixels, bottom row first (as read back from the device); written as 8-bit RGB.
    /// The file at path is replaced whole (a temporary file beside it, renamed over it) or not
    /// at all: false with a message in error when it cannot be written, and then nothing at
    /// the path has changed. Anything there but a regular file (a folder, a device, a FIFO, a
    /// symbolic link, which is never followed) is refused.
    static bool Write(const std::string& path, int width, int height,
                      const std::vector<uint8_t>& rgba, std::string* error = nullptr);
};

}  // namespace tw
