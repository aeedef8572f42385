/*
 * Turns queued RGBA frames into a looping GIF with one fixed palette for all frames. Begin writes
 * the header on the caller's thread, then hands the gif handle and output file to Work, which
 * takes frames from the queue until End or Abort sets its flags. The mutex guards the queue and
 * those flags, while running belongs to the calling side and changes only in Begin, Poll and Wait.
 * An export must be collected by Poll or Wait before Begin accepts the next.
 */
#include "engine/render/GifWriter.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace tw {

namespace {

constexpr int LevelsR = 6, LevelsG = 7, LevelsB = 6;
constexpr int CubeColours = LevelsR * LevelsG * LevelsB;  // 252; the last four are greys

// 4×4 ordered-dither thresholds in sixteenths.
constexpr std::array<std::array<int, 4>, 4> Bayer{{
    {{0, 8, 2, 10}},
    {{12, 4, 14, 6}},
    {{3, 11, 1, 9}},
    {{15, 7, 13, 5}},
}};

// Blue runs fastest, the same order Quantize uses to compute an index, so the two formulas must
// change together. The brightest entry (5, 6, 5) lands on (5 * 7 + 6) * 6 + 5 = 251. The caller
// frees the map.
ColorMapObject* MakePalette() {
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    if (!map) return nullptr;
    for (int r = 0; r < LevelsR; ++r)
        for (int g = 0; g < LevelsG; ++g)
            for (int b = 0; b < LevelsB; ++b) {
                GifColorType& c = map->Colors[(r * LevelsG + g) * LevelsB + b];
                c.Red = static_cast<GifByteType>(r * 255 / (LevelsR - 1));
                c.Green = static_cast<GifByteType>(g * 255 / (LevelsG - 1));
                c.Blue = static_cast<GifByteType>(b * 255 / (LevelsB - 1));
            }
    // Entries 252 to 255 become the greys 40, 90, 140 and 190.
    for (int i = CubeColours; i < 256; ++i) {
        GifByteType v = static_cast<GifByteType>(40 + (i - CubeColours) * 50);
        map->Colors[i] = {v, v, v};
    }
    return map;
}

// The dithered level of one channel.
inline int Level(int v, int levels, int threshold) {
    // Spread the threshold over one step of this channel, centred on zero.
    int step = 255 / (levels - 1);
    // With 6 levels the step is 51, so thresholds 0 to 15 shift v by -23 to 23. A value of 128
    // becomes 105 or 151 at the extremes and rounds to level 2 or 3.
    int d = v + ((threshold * 2 + 1 - 16) * step) / 32;
    int q = (d * (levels - 1) + 127) / 255;
    return std::clamp(q, 0, levels - 1);
}

std::string GifError(int code) {
    const char* s = GifErrorString(code);
    return s ? s : "unknown GIF error";
}

}  // namespace

void GifWriter::Quantize(const uint8_t* rgba, int w, int h, uint8_t* indices) {
    for (int y = 0; y < h; ++y) {
        // Flips the picture: output row 0 reads input row h - 1.
        const uint8_t* src = rgba + static_cast<size_t>(h - 1 - y) * w * 4;
        uint8_t* dst = indices + static_cast<size_t>(y) * w;
        const auto& row = Bayer[y & 3];
        for (int x = 0; x < w; ++x, src += 4) {
            int t = row[x & 3];
            int r = Level(src[0], LevelsR, t);
            int g = Level(src[1], LevelsG, t);
            int b = Level(src[2], LevelsB, t);
            dst[x] = static_cast<uint8_t>((r * LevelsG + g) * LevelsB + b);
        }
    }
}

GifWriter::~GifWriter() {
    {
        // Changed under the lock, so the worker cannot miss the wake between testing its condition
        // and going to sleep.
        std::lock_guard lock(mutex);
        ending = true;
        aborting = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
    if (file) {
        // Never started or abandoned: drop the partial file.
        int err = 0;
        EGifCloseFile(static_cast<GifFileType*>(file), &err);
        file = nullptr;
    }
    out.Discard();
}

bool GifWriter::Begin(const std::string& target, int w, int h, int delayCs, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (running) return fail("an export is still being written");
    if (worker.joinable()) worker.join();
    if (target.empty()) return fail("no file name");
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return fail("bad picture size");

    CleanTemporaries(target);
    std::string why;
    if (!out.Begin(target, true, &why)) return fail(why);
    // giflib closes the descriptor it is handed; ours stays open for the sync before the rename.
    int fd = ::fcntl(out.Fd(), F_DUPFD_CLOEXEC, 0);
    int err = 0;
    GifFileType* gif = fd < 0 ? nullptr : EGifOpenFileHandle(fd, &err);
    if (!gif) {
        why = fd < 0 ? std::strerror(errno) : GifError(err);
        if (fd >= 0) ::close(fd);
        out.Discard();
        return fail(why);
    }
    // Must come before the screen descriptor, because giflib writes the version stamp along with
    // it.
    EGifSetGifVersion(gif, true);

    ColorMapObject* palette = MakePalette();
    bool ok = palette && EGifPutScreenDesc(gif, w, h, 8, 0, palette) == GIF_OK;
    GifFreeMapObject(palette);
    // Loop forever (the application extension every viewer understands).
    static const GifByteType App[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType Loop[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof App, App) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof Loop, Loop) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
    if (!ok) {
        // The message is read before EGifCloseFile, which frees gif and closes the duplicated
        // descriptor.
        why = GifError(gif->Error);
        EGifCloseFile(gif, &err);
        out.Discard();
        return fail(why);
    }

    // Shared state is set before the thread exists, so no lock is needed: starting the thread
    // makes these writes visible to Work.
    file = gif;
    width = w;
    height = h;
    delay = std::max(delayCs, 1);
    queue.clear();
    ending = false;
    aborting = false;
    finished = false;
    running = true;
    written = 0;
    result = Result{};
    result.Path = target;
    try {
        worker = std::thread([this] { Work(); });
    } catch (const std::system_error& e) {
        // No thread to be had (a process at its limit; the browser build has none): nothing
        // is written and the partial file goes.
        running = false;
        // Cleared so that the destructor does not close the same handle again.
        file = nullptr;
        EGifCloseFile(gif, &err);
        out.Discard();
        return fail(std::string("cannot start the encoder: ") + e.what());
    }
    return true;
}

void GifWriter::Add(std::vector<uint8_t> rgba) {
    if (!running || rgba.size() != static_cast<size_t>(width) * height * 4) return;
    {
        std::lock_guard lock(mutex);
        if (ending) return;
        queue.push_back(std::move(rgba));
    }
    wake.notify_one();
}

void GifWriter::End() {
    if (!running) return;
    {
        std::lock_guard lock(mutex);
        ending = true;
    }
    wake.notify_one();
}

void GifWriter::Abort() {
    if (!running) return;
    {
        std::lock_guard lock(mutex);
        ending = true;
        aborting = true;
        // Waiting frames are freed at once; one already taken by the worker is still compressed
        // before it sees the flag.
        queue.clear();
    }
    wake.notify_one();
}

bool GifWriter::Poll(Result& out) {
    if (!running) return false;
    {
        std::lock_guard lock(mutex);
        if (!finished) return false;
    }
    // Work sets finished as its last step, so this join is brief. After it, result can be read
    // without the lock and Begin may assign a new thread to worker.
    worker.join();
    running = false;
    out = result;
    return true;
}

GifWriter::Result GifWriter::Wait() {
    if (!running) return result;
    // Without this the worker would sleep on an empty queue and the join would never return.
    End();
    worker.join();
    running = false;
    return result;
}

void GifWriter::Work() {
    auto* gif = static_cast<GifFileType*>(file);
    std::vector<uint8_t> indices(static_cast<size_t>(width) * height);
    std::string error;
    int frames = 0;
    for (;;) {
        std::vector<uint8_t> frame;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return !queue.empty() || ending; });
            // After End the remaining frames are still written, since only an empty queue ends the
            // loop; an abort leaves at once.
            if (queue.empty() || aborting) break;
            frame = std::move(queue.front());
            queue.pop_front();
        }
        if (!error.empty()) continue;  // drain after a failure
        Quantize(frame.data(), width, height, indices.data());
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.DelayTime = delay;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        size_t n = EGifGCBToExtension(&gcb, ext);
        bool ok =
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < height; ++y)
            ok = EGifPutLine(gif, indices.data() + static_cast<size_t>(y) * width, width) == GIF_OK;
        if (!ok)
            error = GifError(gif->Error);
        else
            written = ++frames;
    }

    // Closing writes the end of the GIF and flushes it, so it has to precede Commit. An earlier
    // error is kept, as it names the first cause.
    int err = 0;
    if (EGifCloseFile(gif, &err) != GIF_OK && error.empty()) error = GifError(err);
    {
        std::lock_guard lock(mutex);
        // Looked at again here so that an Abort arriving during the last frame still discards the
        // file.
        if (aborting && error.empty()) error = "abandoned";
    }
    if (error.empty() && frames == 0) error = "no frames";
    if (error.empty())
        out.Commit(&error);
    else
        out.Discard();

    // Published together under the lock: once Poll sees finished, the other fields are complete.
    std::lock_guard lock(mutex);
    file = nullptr;
    result.Frames = frames;
    result.Ok = error.empty();
    if (!result.Ok) result.Error = error;
    finished = true;
}

}  // namespace tw
