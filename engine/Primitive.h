#pragma once
// Built-in shapes as scene objects: mesh, default material and the shape's default collider.
#include <string>

#include "engine/render/Mesh.h"
#include "engine/scene/Object.h"

namespace tw {

/// A new root object in the current scene showing the shape, with its default collider:
/// sphere radius 0.5, capsule and cylinder a capsule of height 2 and radius 0.5 along y,
/// cube a unit box, quad none.
Object* CreatePrimitive(PrimitiveType type, std::string name = "");

}  // namespace tw
