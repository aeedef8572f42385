// Free mode's side of the run flow: its endless course follows the athlete, and its best total
// is saved whenever the run may end, so no way out of a free run loses a best.
#include "engine/scene/Object.h"
#include "game/athlete/PlayerController.h"
#include "game/core/MapInfo.h"
#include "game/progress/SaveData.h"
#include "game/run/GameManager.h"
#include "game/world/FreeRunner.h"
#include "game/world/Level.h"

namespace tw {

void GameManager::SaveFreeBest() {
    if (!CurrentLevel || CurrentLevel->IsDemo || !CurrentLevel->Info) return;
    if (!CurrentLevel->Info->IsFree) return;
    if (Score.Total() > SaveData::FreeBest()) SaveData::SetFreeBest(Score.Total());
}

void GameManager::LeaveRun() {
    SaveFreeBest();
    GoToMapSelect();
}

void GameManager::WireFreeRunner(Level* level) {
    if (!level) return;
    FreeRunner* runner = level->Get<FreeRunner>();
    if (!runner) return;
    runner->AthleteCom = [gm = Ref<GameManager>(this)]() -> std::optional<Vec3> {
        if (!gm || !gm->Player) return std::nullopt;
        return gm->Player->Com();
    };
}

}  // namespace tw
