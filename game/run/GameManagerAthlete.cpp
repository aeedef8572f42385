// The run flow's side of the athlete: spawning, respawning and its reports.
#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/athlete/BlobShadow.h"
#include "game/athlete/BodyPart.h"
#include "game/athlete/PlayerController.h"
#include "game/camera/CameraFollow.h"
#include "game/core/GameInput.h"
#include "game/core/MapInfo.h"
#include "game/core/Texts.h"
#include "game/fx/Fx.h"
#include "game/fx/Sfx.h"
#include "game/progress/SaveData.h"
#include "game/progress/Skins.h"
#include "game/progress/Tutorial.h"
#include "game/run/DemoPilot.h"
#include "game/run/GameManager.h"
#include "game/world/Level.h"
#include "game/world/Surface.h"

namespace tw {

namespace {

// World-space bounding box of a surface's collider; false when it has none.
bool ColliderBounds(const Surface* s, Vec3& lo, Vec3& hi) {
    const Object* o = s->GetObject();
    const Collider* c = o->Get<Collider>();
    if (!c) return false;
    // Half a metre each way, a 1 m cube, stands in for a collider that is none of the three shapes
    // below.
    Vec3 half(0.5f), centre = c->Center();
    if (auto* b = dynamic_cast<const BoxCollider*>(c)) {
        half = b->Size() * 0.5f;
    } else if (auto* sp = dynamic_cast<const SphereCollider*>(c)) {
        half = Vec3(sp->Radius());
    } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(c)) {
        half = Vec3(cap->Radius());
        // Along its axis a capsule reaches half its height, but never less than its radius: radius
        // 0.5 with height 0.6 gives 0.5, not 0.3.
        half[cap->Direction()] = std::max(cap->Radius(), cap->Height() * 0.5f);
    }
    // The box starts inside out, so the first corner sets both bounds.
    lo = Vec3(Infinity);
    hi = Vec3(-Infinity);
    // The three bits of i pick the sign on each axis: i = 5 gives +x, -y, +z. All eight corners
    // are needed because on a turned object any of them can be the outermost.
    for (int i = 0; i < 8; ++i) {
        Vec3 corner = centre + Vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                    i & 4 ? half.z : -half.z);
        Vec3 w = o->TransformPoint(corner);
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return true;
}

// The athlete wears the current choice of every slot (compared without copying the skin).
bool WearsCurrentSkin(const Skin& look) {
    auto same = [](const SkinItem& worn, SkinSlot slot) {
        return worn.Name == Skins::Pick(slot).Name;
    };
    return same(look.Outfit, SkinSlot::Outfit) && same(look.Hair, SkinSlot::Hair) &&
           same(look.HairColor, SkinSlot::HairColor) && same(look.Hat, SkinSlot::Hat) &&
           same(look.Shoes, SkinSlot::Shoes) && same(look.Face, SkinSlot::Face) &&
           same(look.Trail, SkinSlot::Trail);
}

}  // namespace

// Leaves Player as the athlete for the current level, or null when there is no level. The demo
// athlete drops from 3 m above Spawn, steered through demoInput and without a score. The player's
// athlete starts at Checkpoint and is handed Score again, which matters after TakeOutOfPlay has
// cut it off.
void GameManager::SpawnPlayer(bool isDemo) {
    // The same kind of athlete on the same track in the same look comes back on its own
    // objects; anything else is built anew.
    if (ReuseAthlete && Player && CurrentLevel && Player->IsDemo == isDemo &&
        Player->GetObject()->Parent() == CurrentLevel->GetObject() &&
        Player->GetObject()->ActiveInHierarchy() && WearsCurrentSkin(Player->Look())) {
        if (isDemo)
            Player->Respawn(CurrentLevel->Spawn + Vec3(0, 3, 0), &demoInput, nullptr, true);
        else
            Player->Respawn(CurrentLevel->Checkpoint, &GameInput::Player, &Score, false);
        if (pilot) pilot->Player = isDemo ? Player : nullptr;
        return;
    }
    if (Player) {
        Object* old = Player->GetObject();
        old->SetActive(false);
        old->GetScene()->Destroy(old);
        // From here on, reports from the old athlete fail the comparison with Player in the
        // handlers below and are ignored.
        Player = nullptr;
    }
    if (!CurrentLevel) return;
    Object* parent = CurrentLevel->GetObject();
    if (isDemo)
        Player = PlayerController::Spawn(CurrentLevel->Spawn + Vec3(0, 3, 0), &demoInput, nullptr,
                                         true, parent, Skins::Current());
    else
        Player = PlayerController::Spawn(CurrentLevel->Checkpoint, &GameInput::Player, &Score,
                                         false, parent, Skins::Current());
    // The next call compares this flag to decide on reuse, and the handlers below use it to tell
    // demo athletes apart.
    if (Player) Player->IsDemo = isDemo;
    if (pilot) pilot->Player = isDemo ? Player : nullptr;
}

// The demo comes back in whatever state the game is, since it runs behind both the menu and track
// selection. On a real track a respawn outside Playing and Paused does nothing.
void GameManager::Respawn() {
    if (!CurrentLevel) return;
    const bool demo = CurrentLevel->IsDemo;
    if (!demo && State != GameState::Playing && State != GameState::Paused) return;
    SpawnPlayer(demo);
    // Brought back in the wait before the results, the athlete is only shown: the run is over.
    if (!demo && finished) TakeOutOfPlay(Player, true);
    // Controls gathered before the respawn must not steer the fresh athlete.
    if (!demo) GameInput::Reset();
    if (follow) follow->Snap();
}

void GameManager::RespawnDemo() {
    if (CurrentLevel && CurrentLevel->IsDemo) Respawn();
}

void GameManager::OnPlayerCrashed(PlayerController* p) {
    if (!p || p != Player) return;
    if (p->IsDemo) {
        // The demo only waits for its next drop: no crash is counted, and there is no sound, shake
        // or slow motion.
        respawnTimer = 1.2f;
        return;
    }
    // Out of play since a net touch: only the respawn comes next.
    if (respawnTimer > 0) return;
    ++Crashes;
    if (Sfx::I) Sfx::I->Thud();
    Fx::Vibrate();
    if (follow) follow->Shake(0.35f);
    SlowMo(0.35f, 0.8f);
    // Timers run on unscaled time, so the 0.8 s of slow motion end 0.7 s before the respawn. While
    // this is positive, further crashes, net touches, landings and a finish are ignored.
    respawnTimer = 1.5f;
}

void GameManager::OnNet(PlayerController* p) {
    if (!p || p != Player || p->IsDemo || respawnTimer > 0 || finished) return;
    Score.Lose(Texts::Get(Tx::Net));
    respawnTimer = 1.2f;
    // The bounce off the net may still carry it into a wall or onto a platform: none of that
    // may count before the respawn.
    TakeOutOfPlay(p, false);
}

void GameManager::TakeOutOfPlay(PlayerController* p, bool lock) {
    if (!p) return;
    // Only the athlete's pointer is cleared. The manager's own Score keeps its total, which
    // ShowResults reads later.
    p->Score = nullptr;
    if (lock) p->Locked = true;
}

// Moves the checkpoint to the surface just landed on, so the next respawn starts there. Deadly
// ground never becomes a checkpoint, nor does a surface without a collider.
void GameManager::OnLanded(PlayerController* p, Surface* s, Vec3 feet) {
    if (!p || p != Player || !CurrentLevel || !s || respawnTimer > 0) return;
    if (s->Kind == SurfaceKind::Ground && CurrentLevel->GroundIsDeath) return;
    Vec3 lo, hi;
    if (!ColliderBounds(s, lo, hi)) return;
    // On a box narrower than 1.2 m the lower bound wins.
    float minX = lo.x + 0.6f, maxX = hi.x - 0.6f;
    // Keeps the checkpoint 0.6 m away from both ends: on a box from x = 2 to x = 6, feet at 5.9
    // give 5.4.
    float x = feet.x < minX ? minX : (feet.x > maxX ? maxX : feet.x);
    // The height is the top of the whole bounding box, which on a tilted surface is its highest
    // corner, and z goes back to the track's middle plane at 0.
    CurrentLevel->Checkpoint = Vec3(x, hi.y, 0.0f);
}

void GameManager::OnFinish(PlayerController* p) {
    if (!p || p != Player || p->IsDemo || finished || State != GameState::Playing) return;
    if (!CurrentLevel || (CurrentLevel->Info && CurrentLevel->Info->IsFree)) return;
    if (respawnTimer > 0) return;  // out of play since a net touch
    finished = true;
    if (recordingOn) recording.FinishStep = static_cast<int32_t>(recording.Steps);
    if (CurrentLevel->Info && CurrentLevel->Info->IsTutorial) {
        SaveData::SetTutorialDone(true);
        if (Tut) Tut->Stop();
    }
    Score.Finish();
    if (Sfx::I) Sfx::I->Fanfare();
    SlowMo(0.4f, 1.0f);
    Fx::Confetti(p->ViewPos());
    resultsTimer = 1.8f;
    TakeOutOfPlay(p, true);
}

void GameManager::ResetPlayer(PlayerController* p) {
    if (!p || p != Player || p->IsDemo || finished || State != GameState::Playing) return;
    if (Score.Pending() > 0) Score.Lose(Texts::Get(Tx::Reset));
    respawnTimer = -1.0f;
    slowTimer = 0.0f;
    slowScale = BaseSlow();
    ApplyTime();
    if (CurrentLevel) CurrentLevel->Checkpoint = CurrentLevel->Spawn;
    // Back at the start, the ghost starts over with the athlete.
    ghostStart = Time::GameTime;
    Respawn();
}

void GameManager::CameraKick(float amount) {
    if (follow) follow->Kick(amount);
}

void GameManager::ApplySkin() {
    if (Player) Player->ApplySkin(Skins::Current());
}

void GameManager::CheckFallen() {
    if (!Player || !CurrentLevel || Player->State() == PlayerState::Crashed) return;
    if (Player->Com().y < CurrentLevel->KillY) Player->Crash(Texts::Get(Tx::Fell));
}

void GameManager::WireBlobShadow(BlobShadow* blob) {
    if (!blob) return;
    // Player is looked up at each call, so a newly built athlete is followed without wiring again,
    // and the Ref is tested in case the manager is gone.
    blob->Target = [gm = Ref<GameManager>(this)]() -> std::optional<Vec3> {
        PlayerController* p = gm ? gm->Player : nullptr;
        if (!p || p->State() == PlayerState::Crashed) return std::nullopt;
        return p->ViewPos();
    };
    blob->IsAthletePart = [](const Collider& c) {
        return c.GetObject()->GetInParent<BodyPart>() != nullptr;
    };
}

// Without a level the target stays as constructed. With a level but no athlete, only the spawn
// point is filled in.
CameraFollow::Target GameManager::CameraTarget() const {
    CameraFollow::Target t;
    if (!CurrentLevel) return t;
    t.HasLevel = true;
    t.Spawn = CurrentLevel->Spawn;
    if (Player) {
        t.HasAthlete = true;
        t.ViewPos = Player->ViewPos();
        t.ComVelocity = Player->ComVelocity();
    }
    return t;
}

}  // namespace tw
