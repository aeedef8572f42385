/*
 * Makes start-up repeatable: a second call finds the existing manager, and without a scene the
 * result is null.
 */
#include "game/run/Bootstrap.h"

#include "engine/scene/Scene.h"
#include "game/run/GameManager.h"

namespace tw {

GameManager* Bootstrap::Init() {
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    if (GameManager* existing = scene->FindAny<GameManager>(true)) return existing;
    Object* root = scene->Create("Tumblewick");
    return root->Add<GameManager>();
}

}  // namespace tw
