/*
 * Makes and resizes render targets and keeps a pool of temporary ones. GetTemporary hands out a
 * free entry that matches in every parameter, or adds one; ReleaseTemporary only marks it free.
 * EndFrameTemporaries ages the free entries and drops the old ones, so it should run once a frame.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>

#include "engine/render/GraphicsDevice.h"

namespace tw {

namespace {

struct PoolEntry {
    std::shared_ptr<RenderTexture> rt;
    bool inUse = false;
    int idleFrames = 0;
};

std::vector<PoolEntry>& Pool() {
    // Never deleted, so the pool's textures are not destroyed during static teardown at exit.
    static auto* pool = new std::vector<PoolEntry>();
    return *pool;
}

// A target nobody asked for during this many frames is freed.
constexpr int MaxIdleFrames = 3;

}  // namespace

RenderTexture::RenderTexture(int w, int h, int depth, RenderTextureFormat fmt, int s)
    : Texture(w, h), depthBits(depth), format(fmt), samples(std::max(1, s)) {
    Wrap = TextureWrapMode::Clamp;
}

void RenderTexture::Resize(int w, int h) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (w == width && h == height) return;
    width = w;
    height = h;
    Touch();
}

bool RenderTexture::ReadPixels(std::vector<uint8_t>& rgba) {
    return GraphicsDevice::Current().ReadPixels(*this, rgba);
}

RenderTexture* RenderTexture::GetTemporary(int w, int h, int depth, RenderTextureFormat fmt,
                                           int s) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    s = std::max(s, 1);
    for (PoolEntry& e : Pool()) {
        RenderTexture& rt = *e.rt;
        if (!e.inUse && rt.width == w && rt.height == h && rt.depthBits == depth &&
            rt.format == fmt && rt.samples == s) {
            e.inUse = true;
            e.idleFrames = 0;
            // The previous user may have changed these; the pixels are not cleared.
            rt.Filter = FilterMode::Bilinear;
            rt.Wrap = TextureWrapMode::Clamp;
            return &rt;
        }
    }
    // Growth may move the entries, but each texture has its own heap block, so pointers already
    // handed out stay valid.
    Pool().push_back({Create(w, h, depth, fmt, s), true, 0});
    return Pool().back().rt.get();
}

void RenderTexture::ReleaseTemporary(RenderTexture* rt) {
    for (PoolEntry& e : Pool())
        if (e.rt.get() == rt) e.inUse = false;
}

void RenderTexture::EndFrameTemporaries() {
    auto& pool = Pool();
    for (PoolEntry& e : pool)
        if (!e.inUse) ++e.idleFrames;
    // A target released during a frame counts 1 at that frame's end and is freed at 4, on the
    // fourth call.
    std::erase_if(pool,
                  [](const PoolEntry& e) { return !e.inUse && e.idleFrames > MaxIdleFrames; });
}

void RenderTexture::ReleaseAllTemporaries() {
    // Entries in use go too, so pointers from GetTemporary must not be used afterwards.
    Pool().clear();
}

int RenderTexture::TemporariesInUse() {
    return static_cast<int>(
        std::count_if(Pool().begin(), Pool().end(), [](const PoolEntry& e) { return e.inUse; }));
}

int RenderTexture::TemporariesPooled() {
    return static_cast<int>(Pool().size());
}

}  // namespace tw
