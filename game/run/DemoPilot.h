#pragma once
// Flies the menu's demo athlete: it bounces on the demo trampoline and shows a random trick on
// every good bounce, with no score and no player. It writes only the demo athlete's own control
// record, and asks the game manager for a new drop when the athlete ends up standing.
//
// The trampoline's centring aims each bounce most of the way back to the middle from where
// the athlete lands, but every somersault then drifts the body along its turn. The pilot therefore
// plans each flight like a careful gymnast: it picks the trick, the number of turns and the moment
// to start them so that the drift brings the landing back toward the middle of the bed, releases
// early enough to come out upright, and meets the bed with a straight body.
#include <cstdint>
#include <random>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/Ctl.h"

namespace tw {

class PlayerController;
struct InputState;

class DemoPilot : public Component {
public:
    /// The demo athlete's control record (the game manager's).
    InputState* Controls = nullptr;
    /// The demo athlete; none outside the menus.
    Ref<PlayerController> Player;

    /// Standing this long (game seconds) asks for a new drop.
    static constexpr float StandLimit = 0.8f;
    /// A flight that starts slower than this (m/s) shows no trick.
    static constexpr float MinTrickVy = 5.0f;

    /// Makes the choice of tricks repeatable (tests); otherwise it is seeded at random.
    void Seed(uint32_t seed) { random.seed(seed); }

    bool Decided() const { return decided; }
    Ctl Shape() const { return shape; }
    bool Twist() const { return twist; }
    bool Star() const { return star; }
    /// Somersaults planned for this flight (tucked and arched flights).
    int Turns() const { return turns; }

    void Update() override;

private:
    enum class Phase { Wait, Trick, Recover };

    /// A fresh bounce: chooses the flight's trick and plans it.
    void Decide(const PlayerController& p);
    /// The chosen trick's controls at this point of the flight.
    void Fly(const PlayerController& p);
    void Hold(Ctl c);
    /// Game seconds until the centre of mass is back at the height it left the bed from.
    float TimeToBed(const PlayerController& p) const;
    float Gravity() const;
    float Uniform();

    bool decided = false;
    Ctl shape = Ctl::Tuck;
    bool twist = false;
    bool star = false;
    int turns = 1;
    Phase phase = Phase::Wait;
    float bounceVy = 0;
    /// Height of the centre of mass when the athlete meets the bed.
    float bedY = 0;
    /// Where on the bed the flight should come down.
    float aimX = 0;
    /// How long the somersault's shape is held, as planned, and so far.
    float holdTime = 0;
    float trickTime = 0;
    /// Torso angle (degrees from upright, signed) at the decision, and the flight's
    /// somersault progress then: the turns are counted to come out upright.
    float startAngle = 0;
    float startFlip = 0;
    float lastVy = 0;
    float lastY = 0;
    float standTime = 0;
    std::mt19937 random{std::random_device{}()};
};

}  // namespace tw
