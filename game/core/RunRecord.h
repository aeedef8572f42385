#pragma once
// One run on a track as it can be kept, sent and raced: the controls by physics step (what the
// athlete saw at each step: presses counted and held flags), the athlete's visible pose at the
// replay's sampling rate, the banked score as it grew, and what the run claims it scored.
// Everything is preallocated by Reserve: recording in steady play allocates nothing, and a
// record that is full simply stops growing (the ghost stops where its record ends).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Math.h"
#include "game/core/InputState.h"

namespace tw {

struct RunRecord {
    /// Visual bones of one pose (pelvis, torso, head, arms, legs).
    static constexpr int Bones = 11;
    /// Physics steps at normal speed in three minutes: the longest run kept.
    static constexpr uint32_t MaxSteps = 3 * 60 * 60;
    /// Control changes kept; far more than three minutes of play make.
    static constexpr uint32_t MaxEvents = 8192;
    /// Poses at the replay's 0.025 s in three minutes of game time.
    static constexpr uint32_t MaxPoses = 7200;
    /// Changes of the banked score kept.
    static constexpr uint32_t MaxScores = 2048;
    /// Most presses of one control counted in a single step.
    static constexpr int MaxPressesPerStep = 15;

    /// From step Step on, control Control is held (Held) and was pressed Presses times since
    /// the step before.
    struct Event {
        uint32_t Step = 0;
        uint8_t Control = 0;
        uint8_t Presses = 0;
        uint8_t Held = 0;
        bool operator==(const Event&) const = default;
    };
    /// The banked total became Total at game time T (seconds since the run's start).
    struct ScoreMark {
        float T = 0;
        int32_t Total = 0;
        bool operator==(const ScoreMark&) const = default;
    };

    /// Track index of the catalogue; -1 none.
    int Track = -1;
    /// The player's gravity and slow-motion levels during the run (they change the physics).
    int GravityIndex = 0;
    int SlowIndex = 0;
    /// Build version that recorded the run.
    std::string Version;
    /// What the run scored at its results, and the physics step of its finish (-1: none).
    int32_t Score = 0;
    int32_t FinishStep = -1;
    /// Physics steps recorded.
    uint32_t Steps = 0;

    std::vector<Event> Events;
    std::vector<ScoreMark> Scores;
    /// Per pose: its time (game seconds since the start) and Bones positions and rotations.
    std::vector<float> PoseT;
    std::vector<Vec3> PosePos;
    std::vector<Quat> PoseRot;

    /// Room for a whole run, so that recording never allocates.
    void Reserve();
    /// Empty, capacity kept.
    void Clear();
    bool Finished() const { return FinishStep >= 0; }
    int PoseCount() const { return static_cast<int>(PoseT.size()); }
    /// Some limit was reached and something was left out.
    bool Truncated() const { return truncated; }

    /// The controls the athlete reads at the current step (Steps): what changed since the
    /// last call becomes events. Then the step is counted. Past MaxSteps nothing is kept.
    void RecordStep(const InputState& in);
    /// A pose at game time t (seconds since the start), Bones of each.
    void AddPose(float t, const Vec3* pos, const Quat* rot);
    /// The banked total at time t (kept only when it changed).
    void AddScore(float t, int32_t total);

    /// The banked total at time t: 0 before the first mark.
    int32_t BankedAt(float t) const;
    /// The pose at time t, interpolated between the two samples around it (held at the ends).
    /// False without poses.
    bool PoseAt(float t, Vec3* pos, Quat* rot) const;

    /// Plays the events back: from step `step` on, `in` holds what the athlete saw then.
    /// `cursor` is the caller's position in Events (start at 0, steps in order).
    void Feed(uint32_t step, size_t& cursor, InputState& in) const;

    /// Same content (poses compared exactly).
    bool SameAs(const RunRecord& o) const;

private:
    std::array<bool, InputState::Count> lastHeld{};
    std::array<int32_t, InputState::Count> lastPresses{};
    bool started = false;
    bool truncated = false;
};

}  // namespace tw
