#pragma once
// Writes screenshots.
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

class PngFile {
public:
    /// RGBA8 pixels, bottom row first (as read back from the device); written as 8-bit RGB.
    /// False with a message in error when the file cannot be written.
    static bool Write(const std::string& path, int width, int height,
                      const std::vector<uint8_t>& rgba, std::string* error = nullptr);
};

}  // namespace tw
