/*
 * Keeps track of the devices alive and which one is current, and passes the release of a resource
 * on to each real device. The current device forgets an id at once; the others collect it in
 * released until Install makes them current. The default BeginRead and FinishRead serve a ticketed
 * read by reading at once and holding the pixels.
 */
#include "engine/render/GraphicsDevice.h"

#include <algorithm>
#include <atomic>
#include <vector>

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

// Every device alive, current or not; never destroyed either.
std::vector<GraphicsDevice*>& Alive() {
    static auto* alive = new std::vector<GraphicsDevice*>();
    return *alive;
}

}  // namespace

GraphicsDevice::GraphicsDevice() {
    Alive().push_back(this);
}

GraphicsDevice::~GraphicsDevice() {
    std::erase(Alive(), this);
}

GraphicsDevice& GraphicsDevice::Current() {
    return current ? *current : *NullInstance();
}

// Ownership of the previous device goes to the caller. It stays in the alive list until destroyed,
// so it keeps collecting released ids and can be installed again. Installing null makes Current
// fall back to the null device.
std::unique_ptr<GraphicsDevice> GraphicsDevice::Install(std::unique_ptr<GraphicsDevice> d) {
    std::unique_ptr<GraphicsDevice> old = std::move(Owned());
    Owned() = std::move(d);
    current = Owned().get();
    if (current) {
        std::vector<uint64_t> gone = std::move(current->released);
        current->released.clear();
        for (uint64_t id : gone) current->Forget(id);
    }
    return old;
}

void GraphicsDevice::Release(uint64_t id) {
    GraphicsDevice& now = Current();
    now.Forget(id);
    for (GraphicsDevice* d : Alive())
        if (d != &now && !d->IsNull()) d->released.push_back(id);
}

uint64_t GraphicsDevice::NewTicket() {
    // Starts at 1 because ticket 0 means that no read was begun.
    static std::atomic<uint64_t> next{1};
    return next++;
}

uint64_t GraphicsDevice::BeginRead(RenderTexture& src) {
    std::vector<uint8_t> rgba;
    if (!ReadPixels(src, rgba)) return 0;
    const uint64_t ticket = NewTicket();
    readsDone.emplace_back(ticket, std::move(rgba));
    ++readsOpen;
    return ticket;
}

bool GraphicsDevice::FinishRead(uint64_t ticket, std::vector<uint8_t>& rgba) {
    auto it = std::find_if(readsDone.begin(), readsDone.end(),
                           [&](const auto& r) { return r.first == ticket; });
    // An unknown or already finished ticket leaves rgba untouched; a successful call uses the
    // ticket up.
    if (ticket == 0 || it == readsDone.end()) return false;
    rgba = std::move(it->second);
    readsDone.erase(it);
    --readsOpen;
    return true;
}

uint64_t GraphicsDevice::NewResourceId() {
    // One counter serves all devices, so an id names the same resource in each, which Release
    // relies on.
    static std::atomic<uint64_t> next{1};
    return next++;
}

}  // namespace tw
