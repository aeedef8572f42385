/*
 * Turns gameplay events into stored mission progress and pays out claims. The hooks test a
 * threshold and go through Hit or Add to SetProgress, the one place that writes progress; Claim
 * alone writes the claimed flag. No star sum is stored: ClaimedStars adds it up from the flags,
 * and SaveData::TotalStars builds on it.
 */
#include "game/progress/Missions.h"

#include "engine/platform/Prefs.h"
#include "game/progress/SaveData.h"

#include <algorithm>
#include <cstdint>

namespace tw {
namespace {

std::string ProgressKey(const Mission& m) {
    return "tw_m_" + m.Id;
}
std::string ClaimedKey(const Mission& m) {
    return "tw_mc_" + m.Id;
}

}  // namespace

const std::vector<Mission>& Missions::All() {
    // Built on the first call and kept until exit, so the pointers Find returns stay valid. The
    // two numbers of a row are target and reward: clean20 needs 20 steps and pays 2 stars.
    static const std::vector<Mission> all = {
        {"flip1", Tx::MissionFlip1, Tx::MissionFlip1Desc, 1, 1},
        {"back1", Tx::MissionBack1, Tx::MissionBack1Desc, 1, 1},
        {"star", Tx::MissionStar, Tx::MissionStarDesc, 1, 1},
        {"double", Tx::MissionDouble, Tx::MissionDoubleDesc, 1, 2},
        {"twist", Tx::MissionTwist, Tx::MissionTwistDesc, 1, 2},
        {"full", Tx::MissionFull, Tx::MissionFullDesc, 1, 2},
        {"layout", Tx::MissionLayout, Tx::MissionLayoutDesc, 1, 2},
        {"pike", Tx::MissionPike, Tx::MissionPikeDesc, 1, 2},
        {"combo5", Tx::MissionCombo5, Tx::MissionCombo5Desc, 1, 2},
        {"sun3", Tx::MissionSun3, Tx::MissionSun3Desc, 1, 3},
        {"triple", Tx::MissionTriple, Tx::MissionTripleDesc, 1, 3},
        {"clean20", Tx::MissionClean20, Tx::MissionClean20Desc, 20, 2},
        {"nofall", Tx::MissionNoFall, Tx::MissionNoFallDesc, 1, 3},
        {"score3k", Tx::MissionScore3k, Tx::MissionScore3kDesc, 1, 3},
        {"all9", Tx::MissionAll9, Tx::MissionAll9Desc, 9, 5},
    };
    return all;
}

const Mission* Missions::Find(const std::string& id) {
    for (const Mission& m : All())
        if (m.Id == id) return &m;
    return nullptr;
}

int Missions::Progress(const Mission& m) {
    return Prefs::GetInt(ProgressKey(m), 0);
}
bool Missions::Done(const Mission& m) {
    return Progress(m) >= m.Target;
}
bool Missions::Claimed(const Mission& m) {
    return Prefs::GetInt(ClaimedKey(m), 0) == 1;
}

bool Missions::Claim(const Mission& m) {
    // Only catalogue missions pay out: a look-alike record cannot add stars.
    const Mission* own = Find(m.Id);
    // Target and claim are checked on the table's own entry, not on the caller's copy. A second
    // claim fails here because the flag is already 1.
    if (!own || !Done(*own) || Claimed(*own)) return false;
    Prefs::SetInt(ClaimedKey(*own), 1);
    Prefs::Flush();
    return true;
}

int Missions::ClaimedStars() {
    int sum = 0;
    for (const Mission& m : All())
        if (Claimed(m)) sum += m.Reward;
    return sum;
}

bool Missions::AnyClaimable() {
    return std::any_of(All().begin(), All().end(),
                       [](const Mission& m) { return Done(m) && !Claimed(m); });
}

void Missions::SetProgress(const Mission& m, int value) {
    const Mission* own = Find(m.Id);
    // Leaving when done also keeps Completed from being raised twice for one mission.
    if (!own || Done(*own)) return;
    // For all9 with 4 stored, a value of 3 writes nothing, 6 is only written, and 12 is capped to
    // 9 and completes it.
    value = std::min(value, own->Target);
    if (Progress(*own) >= value) return;
    Prefs::SetInt(ProgressKey(*own), value);
    if (value == own->Target) {
        Prefs::Flush();
        // Raised after the write, so a listener that asks Done already gets true.
        Completed.Invoke(*own);
    }
}

void Missions::Add(const std::string& id, int amount) {
    const Mission* m = Find(id);
    if (!m) return;
    // Wide sum: a damaged store may hold any stored progress.
    int64_t next = int64_t{Progress(*m)} + amount;
    SetProgress(*m, static_cast<int>(std::clamp<int64_t>(next, INT32_MIN, m->Target)));
}

void Missions::OnTrick(const TrickResult& t) {
    if (t.Flips > 0) Hit("flip1");
    if (t.Back) Hit("back1");
    if (t.Flips > 1) Hit("double");
    if (t.Flips > 2) Hit("triple");
    if (t.HalfTwists > 1) Hit("twist");
    // Exactly one flip: a double back with a full twist counts for "double" and "twist" but not
    // here.
    if (t.Flips == 1 && t.Back && t.HalfTwists > 1) Hit("full");
    if (t.Star) Hit("star");
    if (t.Flips > 0 && t.Position == BodyShape::Layout) Hit("layout");
    if (t.Flips > 0 && t.Position == BodyShape::Pike) Hit("pike");
}

void Missions::OnCombo(int combo) {
    if (combo > 4) Hit("combo5");
}

void Missions::OnSwingStreak(int n) {
    if (n > 2) Hit("sun3");
}

void Missions::OnCleanLanding() {
    Add("clean20", 1);
}

void Missions::OnFinish(int crashes, int score) {
    if (crashes == 0) Hit("nofall");
    if (score >= 3000) Hit("score3k");
    // An absolute count instead of Add, so finishing the same track again does not count twice.
    if (const Mission* all9 = Find("all9")) SetProgress(*all9, SaveData::MapsCompleted());
}

}  // namespace tw
