/*
 * Recording and playback share one ring of samples and take turns through the playing flag.
 * OnAfterRender passes the source's figure to Record, which writes at head; Slot turns an
 * age-ordered index, 0 being the oldest, into a ring position. Begin takes a target figure, then
 * Update drives Play, which advances the play time and calls Pose, and Pose asks PoseAt for the
 * blend of the two samples around that time. End must follow Begin to give the figure back. PoseAt
 * and CopySamples leave the playback state alone, so a second Replay can serve as a private copy
 * of the samples.
 */
#include "game/camera/Replay.h"

#include <algorithm>

#include "engine/platform/Time.h"
#include "engine/scene/Object.h"

namespace tw {

// bones stays 0 here, so the first Record sees a changed count and adopts the figure's; with
// ExpectedBones bones, the Reserve it calls returns at once.
Replay::Replay() {
    // The whole ring up front: steady recording never allocates.
    Reserve(ExpectedBones);
    times.assign(Capacity, 0.0);
    trails.assign(Capacity, 0);
}

void Replay::Reserve(int n) {
    if (n == sized) return;
    sized = n;
    positions.assign(static_cast<size_t>(Capacity) * n, Vec3(0.0f));
    rotations.assign(static_cast<size_t>(Capacity) * n, Quat(1, 0, 0, 0));
    present.assign(static_cast<size_t>(Capacity) * n, 0);
    posePos.assign(n, Vec3(0.0f));
    poseRot.assign(n, Quat(1, 0, 0, 0));
    posePresent.assign(n, 0);
}

float Replay::Duration() const {
    if (count < 2) return 0.0f;
    // Subtracted as doubles and narrowed afterwards, so a large game time costs no precision.
    return static_cast<float>(times[Slot(count - 1)] - times[Slot(0)]);
}

// An index out of range gives a default Sample with null pointers. The pointers otherwise lead
// into the ring itself, so they hold until the slot is overwritten or the ring is resized.
Replay::Sample Replay::At(int i) const {
    Sample s;
    if (i < 0 || i >= count) return s;
    int slot = Slot(i);
    s.T = times[slot];
    s.Trail = trails[slot] != 0;
    s.Pos = positions.data() + static_cast<size_t>(slot) * bones;
    s.Rot = rotations.data() + static_cast<size_t>(slot) * bones;
    s.Present = present.data() + static_cast<size_t>(slot) * bones;
    return s;
}

size_t Replay::MemoryBytes() const {
    return sizeof(*this) + times.capacity() * sizeof(double) + trails.capacity() +
           positions.capacity() * sizeof(Vec3) + rotations.capacity() * sizeof(Quat) +
           present.capacity() + posePos.capacity() * sizeof(Vec3) +
           poseRot.capacity() * sizeof(Quat) + posePresent.capacity() + hidden.capacity();
}

void Replay::Begin(Figure* f) {
    if (!f || !CanPlay()) return;
    target = f;
    playT = 0.0f;
    progress = 0.0f;
    trailClock = 0.0;
    ++loops;
    hidden.assign(static_cast<size_t>(f->BoneCount()), 0);
    // The ribbons of the frozen moment would hang in the air; the replay draws its own.
    target->ClearTrails();
    target->SetTrailClock(trailClock);
    target->SetPlayback(true);
    playing = true;
    // Poses at once, so the figure and the focus are already right before the first Update.
    Pose(times[Slot(0)]);
}

void Replay::End() {
    if (target) {
        // Shows again just the bones this playback hid; it has to happen while target is still
        // set.
        for (size_t i = 0; i < hidden.size(); ++i)
            if (Object* o = hidden[i] ? target->BoneVis(static_cast<int>(i)) : nullptr)
                o->SetActive(true);
        target->SetPlayback(false);
        target->SetTrailClock(std::nullopt);
        target->ClearTrails();
    }
    target = nullptr;
    playing = false;
    hidden.clear();
}

// The negative lastSample lets the next Record store at once, even if game time has started again
// from a lower value.
void Replay::Clear() {
    count = 0;
    lastSample = -1.0;
}

void Replay::NextSpeed() {
    int i = -1;
    // A speed outside the table leaves i at -1, so the next index is 0; from the last entry, (3 +
    // 1) % 4 is 0 too.
    for (int k = 0; k < static_cast<int>(Speeds.size()); ++k)
        if (Speeds[k] == Speed) i = k;
    Speed = Speeds[(i + 1) % Speeds.size()];
}

void Replay::NextAngle() {
    Angle = (Angle + 1) % 4;
}

void Replay::Record(Figure& f) {
    const double t = Time::GameTime;
    if (lastSample >= 0 && t - lastSample < SampleStep) return;
    lastSample = t;
    const int n = f.BoneCount();
    // The bone count is the stride of the arrays, so samples taken with another count can't be
    // read any more and are dropped.
    if (n != bones) {
        count = 0;
        bones = n;
        lastSample = -1.0;
        Reserve(n);
    }
    const int slot = head;
    times[slot] = t;
    trails[slot] = f.TrailOn() ? 1 : 0;
    Vec3* pos = positions.data() + static_cast<size_t>(slot) * bones;
    Quat* rot = rotations.data() + static_cast<size_t>(slot) * bones;
    uint8_t* has = present.data() + static_cast<size_t>(slot) * bones;
    for (int i = 0; i < n; ++i) {
        // A bone without a visual is absent from this sample: the slot's older pose must not
        // come back in the replay.
        Object* o = f.BoneVis(i);
        has[i] = o ? 1 : 0;
        pos[i] = o ? o->Position() : Vec3(0.0f);
        rot[i] = o ? o->Rotation() : Quat(1, 0, 0, 0);
    }
    // The whole run's record takes the same samples (an absent bone's zero pose included).
    if (Keep && n == RunRecord::Bones) Keep->AddPose(static_cast<float>(t - KeepFrom), pos, rot);
    head = (head + 1) % Capacity;
    // Lowering count drops the oldest sample, because Slot counts back from head: with head 5 and
    // count 3 the slots are 2, 3, 4, and with count 2 they are 3, 4. Samples at least 0.025 s
    // apart need about 241 slots for six seconds, so this trimming normally acts before the ring
    // is full.
    count = std::min(count + 1, Capacity);
    // Keep Length seconds; two samples always stay.
    while (count >= 3 && times[Slot(count - 1)] - times[Slot(0)] > Length) --count;
}

bool Replay::PoseAt(double t, int n, Vec3* pos, Quat* rot, Vec3& focusOut, bool& trail,
                    uint8_t* shown) const {
    if (count < 2) return false;
    int lo = 0, hi = count - 1;
    // Halves the range down to two neighbouring samples. A time before the first ends at the first
    // pair, one after the last at the last pair, and the clamp on f then holds the end pose.
    while (hi - lo >= 2) {
        int mid = (lo + hi) / 2;
        if (t >= times[Slot(mid)])
            lo = mid;
        else
            hi = mid;
    }
    const Sample a = At(lo), b = At(hi);
    // With samples at 1.00 and 1.04, t = 1.01 gives f = 0.25. Equal times give 0 instead of a
    // division by zero.
    float f = b.T > a.T ? Clamp01(static_cast<float>((t - a.T) / (b.T - a.T))) : 0.0f;
    // Bone i at f, from whichever of the two samples has it; false when neither does.
    auto bone = [&](int i, Vec3& p, Quat& r) {
        if (a.Present[i] && b.Present[i]) {
            p = glm::mix(a.Pos[i], b.Pos[i], f);
            r = Slerp(a.Rot[i], b.Rot[i], f);
        } else if (a.Present[i] || b.Present[i]) {
            p = a.Present[i] ? a.Pos[i] : b.Pos[i];
            r = a.Present[i] ? a.Rot[i] : b.Rot[i];
        } else {
            return false;
        }
        return true;
    };
    n = std::min(n, bones);
    for (int i = 0; i < n; ++i) {
        const bool has = bone(i, pos[i], rot[i]);
        if (shown) shown[i] = has ? 1 : 0;
    }
    trail = a.Trail;
    Vec3 torso(0.0f);
    Quat unused(1, 0, 0, 0);
    // Bone 1 is read from the samples directly, so the focus doesn't depend on how many bones the
    // caller asked for.
    if (bones > 1 && bone(1, torso, unused)) focusOut = torso + Vec3(0, FocusLift, 0);
    return true;
}

void Replay::Pose(double t) {
    const int n = std::min(bones, target->BoneCount());
    bool trail = false;
    if (!PoseAt(t, n, posePos.data(), poseRot.data(), focus, trail, posePresent.data())) return;
    for (int i = 0; i < n; ++i) {
        Object* o = target->BoneVis(i);
        if (!o) continue;
        const size_t k = static_cast<size_t>(i);
        if (posePresent[i]) {
            o->SetPositionAndRotation(posePos[i], poseRot[i]);
            // hidden marks bones switched off by Pose itself; one that was already inactive is
            // never marked, so neither Pose nor End turns it on.
            if (k < hidden.size() && hidden[k]) {
                o->SetActive(true);
                hidden[k] = 0;
            }
        } else if (k < hidden.size() && !hidden[k] && o->ActiveSelf()) {
            // Recorded absent: not drawn at all (End shows it again).
            o->SetActive(false);
            hidden[k] = 1;
        }
    }
    target->SetTrails(trail);
}

void Replay::Play(float dt) {
    if (!target || count < 2) {
        End();
        return;
    }
    const float d = Duration();
    const float step = dt * Speed;
    playT += step;
    trailClock += step;
    // The hold counts in replay time: at speed 0.35 the 0.6 s last about 1.7 real seconds.
    // Meanwhile the min below keeps the last pose and progress stays at 1.
    if (playT > d + LoopHold) {
        playT = 0.0f;
        ++loops;
        // The figure jumps back to the start: no ribbon across the track.
        target->ClearTrails();
    }
    progress = d > 0 ? Clamp01(playT / d) : 0.0f;
    target->SetTrailClock(trailClock);
    Pose(times[Slot(0)] + std::min(playT, d));
}

void Replay::CopySamples(const Replay& from) {
    if (&from == this) return;
    // Gives both rings equally long arrays, which the plain copies below rely on. Slots are copied
    // in place, so head and count mean the same in both.
    Reserve(from.sized);
    std::copy(from.times.begin(), from.times.end(), times.begin());
    std::copy(from.trails.begin(), from.trails.end(), trails.begin());
    std::copy(from.positions.begin(), from.positions.end(), positions.begin());
    std::copy(from.rotations.begin(), from.rotations.end(), rotations.begin());
    std::copy(from.present.begin(), from.present.end(), present.begin());
    head = from.head;
    count = from.count;
    bones = from.bones;
    lastSample = from.lastSample;
}

// Leaves the play time and the loop count as they are, so the camera sees no new loop.
void Replay::Refresh() {
    if (playing && target && count >= 2) Pose(times[Slot(0)] + std::min(playT, Duration()));
}

void Replay::Update() {
    if (playing) Play(Time::UnscaledDeltaTime);
}

void Replay::OnAfterRender() {
    // After every late update, so the figure has followed its bodies: the sample is exactly
    // the pose this frame showed.
    if (playing || !Source) return;
    if (Figure* f = Source()) Record(*f);
}

}  // namespace tw
