// The run flow's side of the athlete: spawning, respawning and its reports.
// Placeholder until the athlete exists: no athlete is ever spawned.
#include "game/core/GameManager.h"
#include "game/world/Level.h"

namespace tw {

void GameManager::SpawnPlayer(bool) {
    Player = nullptr;
}
void GameManager::Respawn() {}
void GameManager::OnPlayerCrashed(PlayerController*) {}
void GameManager::OnNet(PlayerController*) {}
void GameManager::OnLanded(PlayerController*, Surface*, Vec3) {}
void GameManager::OnFinish(PlayerController*) {}
void GameManager::ResetPlayer(PlayerController*) {}
void GameManager::CameraKick(float) {}
void GameManager::ApplySkin() {}
void GameManager::CheckFallen() {}

CameraFollow::Target GameManager::CameraTarget() const {
    CameraFollow::Target t;
    if (!CurrentLevel) return t;
    t.HasLevel = true;
    t.Spawn = CurrentLevel->Spawn;
    return t;
}

}  // namespace tw
