/*
 * Maps a shape type to a ready scene object. The mesh and material come from the type alone, while
 * the collider is picked in a switch that runs after the renderer is added. With no current scene
 * the result is null, so callers have to check it.
 */
#include "engine/Primitive.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"

namespace tw {

namespace {
const char* DefaultName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Sphere:
            return "Sphere";
        case PrimitiveType::Capsule:
            return "Capsule";
        case PrimitiveType::Cylinder:
            return "Cylinder";
        case PrimitiveType::Cube:
            return "Cube";
        case PrimitiveType::Quad:
            return "Quad";
    }
    // Reached only by a value outside the cases above, such as a cast integer.
    return "Primitive";
}
}  // namespace

Object* CreatePrimitive(PrimitiveType type, std::string name) {
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    // Both branches convert to std::string, and name is moved from only when it is not empty.
    Object* o = scene->Create(name.empty() ? DefaultName(type) : std::move(name));
    o->Add<MeshRenderer>(Mesh::Primitive(type), Material::Default());
    switch (type) {
        case PrimitiveType::Sphere:
            o->Add<SphereCollider>(0.5f);
            break;
        case PrimitiveType::Capsule:
        case PrimitiveType::Cylinder:
            o->Add<CapsuleCollider>(0.5f, 2.0f, 1);
            break;
        case PrimitiveType::Cube:
            o->Add<BoxCollider>(Vec3(1.0f));
            break;
        case PrimitiveType::Quad:
            break;
    }
    return o;
}

}  // namespace tw
