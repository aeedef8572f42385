#pragma once
// Writes an animated GIF on a worker thread: frames are handed over as they are captured and
// quantised and compressed off the caller's thread, so a frame never waits for the encoder.
// The file is written beside its name (a temporary file of its own, never a planted link or
// FIFO) and renamed into place once complete, so a failed or abandoned export never leaves a
// broken picture under the asked name. Only a regular file (or nothing) there is replaced.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/File.h"

namespace tw {

class GifWriter {
public:
    struct Result {
        bool Ok = false;
        /// The written file.
        std::string Path;
        /// Why nothing was written (a short reason, without the file name); empty on success.
        std::string Error;
        int Frames = 0;
    };

    GifWriter() = default;
    /// An export still running is abandoned.
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    /// Creates the file beside path and starts the worker. delayCs is each frame's time in
    /// hundredths of a second; the animation loops forever. False with a reason when the file
    /// cannot be made, something other than a regular file is at path, or a previous export is
    /// still running. Temporary files of exports to path that were killed go first.
    bool Begin(const std::string& path, int width, int height, int delayCs,
               std::string* error = nullptr);
    /// Queues one RGBA8 frame of the begun size, bottom row first (as read back from the
    /// device). Ignored when no export is running or the size is wrong.
    void Add(std::vector<uint8_t> rgba);
    /// No more frames: the worker finishes the file.
    void End();
    /// Gives the export up: the partial file is removed, the result reports the failure.
    void Abort();
    /// Fills out once the export has finished (written or failed) and returns true, exactly
    /// once per export.
    bool Poll(Result& out);
    /// Blocks until the worker has finished the file.
    Result Wait();
    /// An export is running (begun and not yet collected by Poll or Wait).
    bool Busy() const { return running; }
    /// Frames of the running export already compressed into the file.
    int FramesWritten() const { return written.load(std::memory_order_relaxed); }

    /// The fixed palette's index of each pixel (6 levels of red, 7 of green, 6 of blue, then
    /// greys), ordered-dithered; top row first out of bottom-row-first RGBA.
    static void Quantize(const uint8_t* rgba, int width, int height, uint8_t* indices);

private:
    void Work();

    std::thread worker;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::vector<uint8_t>> queue;
    bool ending = false;
    bool aborting = false;
    bool finished = false;
    bool running = false;
    std::atomic<int> written{0};
    void* file = nullptr;  // GifFileType*, owned by the worker once started
    int width = 0, height = 0, delay = 4;
    FileReplacement out;  // the worker's once started
    Result result;
};

}  // namespace tw
