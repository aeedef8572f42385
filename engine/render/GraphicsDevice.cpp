#include "engine/render/GraphicsDevice.h"

#include <atomic>

#include "engine/render/NullDevice.h"

namespace tw {

namespace {

// Neither is ever destroyed: resources released during static destruction still find a
// device, and a GL device is only ever removed by Install (while its context is current).
GraphicsDevice* NullInstance() {
    static GraphicsDevice* device = new NullDevice();
    return device;
}

std::unique_ptr<GraphicsDevice>& Owned() {
    static auto* owned = new std::unique_ptr<GraphicsDevice>();
    return *owned;
}

GraphicsDevice* current = nullptr;

}  // namespace

GraphicsDevice& GraphicsDevice::Current() {
    return current ? *current : *NullInstance();
}

std::unique_ptr<GraphicsDevice> GraphicsDevice::Install(std::unique_ptr<GraphicsDevice> d) {
    std::unique_ptr<GraphicsDevice> old = std::move(Owned());
    Owned() = std::move(d);
    current = Owned().get();
    return old;
}

uint64_t GraphicsDevice::NewResourceId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

}  // namespace tw
