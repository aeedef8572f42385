/*
 * Records a run as control changes, score changes and poses, and answers questions about it
 * afterwards. RecordStep is called once per simulation step and stores only what changed; Feed
 * plays those changes into another InputState, and BankedAt and PoseAt look up a moment by time.
 * The lookups need times added in ascending order. Each list has a fixed limit, and going past it
 * drops the data and sets truncated.
 */
#include "game/core/RunRecord.h"

#include <algorithm>

namespace tw {

void RunRecord::Reserve() {
    Events.reserve(MaxEvents);
    Scores.reserve(MaxScores);
    PoseT.reserve(MaxPoses);
    PosePos.reserve(size_t{MaxPoses} * Bones);
    PoseRot.reserve(size_t{MaxPoses} * Bones);
}

void RunRecord::Clear() {
    Track = -1;
    GravityIndex = SlowIndex = 0;
    Score = 0;
    FinishStep = -1;
    Steps = 0;
    // Clearing keeps the capacity, so the memory taken by Reserve serves the next run too.
    Events.clear();
    Scores.clear();
    PoseT.clear();
    PosePos.clear();
    PoseRot.clear();
    lastHeld.fill(false);
    lastPresses.fill(0);
    started = false;
    truncated = false;
}

void RunRecord::RecordStep(const InputState& in) {
    if (Steps >= MaxSteps) {
        truncated = true;
        return;
    }
    // The counters of the moment the recording starts are its zero: only later presses count.
    if (!started) {
        lastPresses = in.Presses;
        started = true;
    }
    for (int c = 0; c < InputState::Count; ++c) {
        const auto i = static_cast<size_t>(c);
        // Unsigned subtraction survives the counter's wrap: from 2147483647 to -2147483648 is one
        // press.
        const int64_t bumps = static_cast<int64_t>(static_cast<uint32_t>(in.Presses[i]) -
                                                   static_cast<uint32_t>(lastPresses[i]));
        if (bumps == 0 && in.Held[i] == lastHeld[i]) continue;
        if (Events.size() >= MaxEvents) {
            // The last known state stays as it was, and the step still counts below.
            truncated = true;
            continue;
        }
        Events.push_back({Steps, static_cast<uint8_t>(c),
                          static_cast<uint8_t>(std::min<int64_t>(bumps, MaxPressesPerStep)),
                          static_cast<uint8_t>(in.Held[i] ? 1 : 0)});
        // The full counter is taken over, so presses above the per-step limit are dropped, not
        // carried into the next step.
        lastPresses[i] = in.Presses[i];
        lastHeld[i] = in.Held[i];
    }
    ++Steps;
}

void RunRecord::AddPose(float t, const Vec3* pos, const Quat* rot) {
    if (PoseT.size() >= MaxPoses) {
        truncated = true;
        return;
    }
    PoseT.push_back(t);
    // Poses lie flat: pose k starts at k * Bones, and pos and rot must each point to Bones
    // elements.
    PosePos.insert(PosePos.end(), pos, pos + Bones);
    PoseRot.insert(PoseRot.end(), rot, rot + Bones);
}

void RunRecord::AddScore(float t, int32_t total) {
    // Repeated totals add nothing, nor does a leading 0, which BankedAt returns anyway before the
    // first mark.
    if (!Scores.empty() ? Scores.back().Total == total : total == 0) return;
    if (Scores.size() >= MaxScores) {
        truncated = true;
        return;
    }
    Scores.push_back({t, total});
}

int32_t RunRecord::BankedAt(float t) const {
    auto it = std::upper_bound(Scores.begin(), Scores.end(), t,
                               [](float v, const ScoreMark& m) { return v < m.T; });
    return it == Scores.begin() ? 0 : std::prev(it)->Total;
}

bool RunRecord::PoseAt(float t, Vec3* pos, Quat* rot) const {
    const int n = PoseCount();
    if (n == 0) return false;
    auto it = std::upper_bound(PoseT.begin(), PoseT.end(), t);
    // Keeps a pair of neighbours at both ends. With times 0, 0.5 and 1, t = 0.75 gives hi 2, lo 1
    // and f 0.5. Outside the range f is clamped to the end pose, and a single pose is blended with
    // itself.
    const int hi = std::clamp(static_cast<int>(it - PoseT.begin()), 1, std::max(n - 1, 1));
    const int lo = std::max(hi - 1, 0);
    const int b = std::min(hi, n - 1);
    const float span = PoseT[static_cast<size_t>(b)] - PoseT[static_cast<size_t>(lo)];
    const float f =
        span > 0 ? std::clamp((t - PoseT[static_cast<size_t>(lo)]) / span, 0.0f, 1.0f) : 0.0f;
    const size_t a0 = static_cast<size_t>(lo) * Bones, b0 = static_cast<size_t>(b) * Bones;
    for (size_t i = 0; i < Bones; ++i) {
        pos[i] = glm::mix(PosePos[a0 + i], PosePos[b0 + i], f);
        rot[i] = Slerp(PoseRot[a0 + i], PoseRot[b0 + i], f);
    }
    return true;
}

void RunRecord::Feed(uint32_t step, size_t& cursor, InputState& in) const {
    // The caller keeps cursor, starting at 0, and passes rising steps; events of skipped steps are
    // caught up here.
    while (cursor < Events.size() && Events[cursor].Step <= step) {
        const Event& e = Events[cursor++];
        if (e.Control >= InputState::Count) continue;
        for (int k = 0; k < e.Presses; ++k) in.Bump(e.Control);
        // Written directly, since Set would count a rising edge as one more press.
        in.Held[e.Control] = e.Held != 0;
    }
}

// Floats are compared exactly; the recorder's own state, truncated included, is left out.
bool RunRecord::SameAs(const RunRecord& o) const {
    return Track == o.Track && GravityIndex == o.GravityIndex && SlowIndex == o.SlowIndex &&
           Version == o.Version && Score == o.Score && FinishStep == o.FinishStep &&
           Steps == o.Steps && Events == o.Events && Scores == o.Scores && PoseT == o.PoseT &&
           PosePos == o.PosePos && PoseRot == o.PoseRot;
}

}  // namespace tw
