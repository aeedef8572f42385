#pragma once
// A run of the game without a window: the real loop and Bullet world, the game manager, a
// level (hand-built here or from the track builder), the athlete spawned as a run start does,
// and controls fed through the on-screen buttons' path frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Script.h"
#include "engine/Loop.h"
#include "game/athlete/PlayerController.h"
#include "game/core/Ctl.h"
#include "game/world/SurfaceKind.h"
#include "tests/support/TempDataDir.h"

namespace tw {

class Bar;
class GameManager;
class Level;
class Object;
class ScoreSystem;
class Trampoline;

class ScenarioFixture : public ::testing::Test {
protected:
    ScenarioFixture();
    ~ScenarioFixture() override;

    // --- hand-built levels (the builder's conventions: pieces under the level object) ---
    /// An empty level for catalogue entry mapIndex, spawn at spawn; it becomes the current one.
    Level* NewLevel(Vec3 spawn = Vec3(0.5f, 1, 0), int mapIndex = 0);
    /// A solid block from x0 to x1 whose top is at top, 3 m deep, with a surface of this kind.
    Object* Block(float x0, float x1, float top, SurfaceKind kind = SurfaceKind::Platform,
                  float bottom = -1.0f);
    /// A trampoline whose bed surface is at top, as the apparatus builder makes it.
    Trampoline* Tramp(float x, float top, float width = 2.8f, float min = 9, float max = 16,
                      float boost = 2.5f, float push = 0);
    Bar* FixedBar(float x, float y);
    /// A trapeze swinging below (px, py) on a rope of length len.
    Bar* Trapeze(float px, float py, float len, float ampDeg, float period, float phase);

    /// Track index of the catalogue as the track builder makes it (hand-built stand-ins for
    /// tracks 0, 1, 2, 5 and 6 until the builder is part of the game).
    Level* Track(int index);

    // --- the run ---
    /// Hands the level to the game manager as a track start does (score and controls reset),
    /// and spawns the player's athlete at its checkpoint, standing or in the air.
    PlayerController* Start(bool airborne = false);
    /// The game manager's current athlete (a respawn may bring back the same one or build a
    /// new one).
    PlayerController* Player() const;
    /// One life of an athlete: from its spawn or respawn to the next.
    struct Life {
        PlayerController* Athlete = nullptr;
        int Respawns = 0;
    };
    Life CurrentLife() const { return {Player(), Player() ? Player()->Respawns() : 0}; }
    /// A respawn has ended that life.
    bool Respawned(const Life& l) const {
        return Player() != l.Athlete || (Player() && Player()->Respawns() != l.Respawns);
    }
    GameManager& Manager() const { return *manager; }
    ScoreSystem& Score() const;
    Level* CurrentLevel() const { return level; }

    // --- controls (the on-screen buttons' path) ---
    void Press(Ctl c);  // down for one frame
    void Hold(Ctl c);
    void Release(Ctl c);
    /// Plays a script from now on while frames run; times count from this call.
    void Play(const std::string& scriptText);

    // --- time: frames of one physics step each at normal speed ---
    void Step(int frames = 1);
    void Run(float seconds);
    /// Runs until pred holds (checked after every frame) or maxSeconds pass; true when it held.
    bool RunUntil(const std::function<bool()>& pred, float maxSeconds);
    /// Runs frames until pred holds or wallSeconds of real time pass: for work another thread
    /// finishes (an encoder, a transfer), which a busy machine may hold up for any number of
    /// frames.
    bool RunUntilDone(const std::function<bool()>& pred, double wallSeconds = 120.0);
    static constexpr float FrameDt = 1.0f / 60.0f;
    /// Runs at the start of every frame, before the loop's (a device feeding Input, say).
    std::function<void()> EachFrame;

    // --- what the player sees ---
    /// Every score popup's text, in order.
    std::vector<std::string> Popups;
    /// Names of the tricks the athlete reported.
    std::vector<std::string> Tricks;
    /// Every bounce: whether it was boosted.
    std::vector<bool> Bounces;
    /// Whether some popup's first line is exactly text.
    bool SawPopup(const std::string& firstLine) const;

    Loop loop;

private:
    void UnloadManagersLevel();

    TempDataDir data;
    Object* root = nullptr;
    GameManager* manager = nullptr;
    Level* level = nullptr;
    std::unique_ptr<ScriptPlayer> script;
    double scriptStart = 0;
    std::vector<Ctl> lift;
    int popupToken = 0, trickToken = 0, bounceToken = 0;
};

}  // namespace tw
