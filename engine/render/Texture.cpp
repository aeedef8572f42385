/*
 * Clamps texture dimensions to at least 1 and ties a device resource id to the object's lifetime.
 */
#include "engine/render/Texture.h"

#include <algorithm>

#include "engine/render/GraphicsDevice.h"

namespace tw {

Texture::Texture(int w, int h)
    : width(std::max(w, 1)), height(std::max(h, 1)), id(GraphicsDevice::NewResourceId()) {}

Texture::~Texture() {
    GraphicsDevice::Release(id);
}

}  // namespace tw
