/*
 * Turns tricks, combos, swings, landings and finished tracks into mission progress kept in the
 * preferences store. The hooks at the end test one event and pass an id down through Add to
 * SetProgress, the one place here that writes progress and announces completion. Claiming is a
 * separate, later step that sets a flag; claimed stars are summed from those flags on demand, so
 * no running total has to be kept in step.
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

// Built on the first call and kept until the program ends, so the pointers Find hands out and the
// reference passed to Completed stay valid. The two numbers of a row are Target, then Reward.
const std::vector<Mission>& Missions::All() {
    static const std::vector<Mission> all = {
        {"flip1", "Первое сальто", "Сделай любое сальто", 1, 1},
        {"back1", "Назад!", "Сделай сальто назад (ПРОГИБ)", 1, 1},
        {"star", "Звёздочка", "Держи ХВАТ в воздухе вдали от турника", 1, 1},
        {"double", "Двойное сальто", "Сделай двойное сальто", 1, 2},
        {"twist", "Винт", "Сделай сальто с полным винтом", 1, 2},
        {"full", "Фулл", "Сальто назад с полным винтом", 1, 2},
        {"layout", "Прогнувшись", "Сальто в прямом теле (ПРЯМОЕ ТЕЛО)", 1, 2},
        {"pike", "Согнувшись", "Сальто согнувшись (ГРУППИРОВКА + ПРЯМОЕ)", 1, 2},
        {"combo5", "Комбо x5", "Набери множитель x5", 1, 2},
        {"sun3", "Три солнышка", "3 оборота на турнике подряд", 1, 3},
        {"triple", "Тройное сальто", "Сделай тройное сальто", 1, 3},
        {"clean20", "Мастер приземления", "Приземлись чисто 20 раз", 20, 2},
        {"nofall", "Без падений", "Пройди любую трассу без падений", 1, 3},
        {"score3k", "3000 очков", "Набери 3000 очков на одной трассе", 1, 3},
        {"all9", "Чемпион двора", "Пройди все 9 трасс", 9, 5},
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

// The flag is the whole payout: ClaimedStars picks the reward up from it, and a second call finds
// it set and returns false.
bool Missions::Claim(const Mission& m) {
    // Only catalogue missions pay out: a look-alike record cannot add stars.
    const Mission* own = Find(m.Id);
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

// Target comes from the catalogue record, not from the caller's copy. The early return on Done is
// what makes Completed fire once per mission.
void Missions::SetProgress(const Mission& m, int value) {
    const Mission* own = Find(m.Id);
    if (!own || Done(*own)) return;
    value = std::min(value, own->Target);
    if (Progress(*own) >= value) return;
    Prefs::SetInt(ProgressKey(*own), value);
    // Stored and flushed before Completed is raised, so a listener that asks Done or AnyClaimable
    // already sees the finished mission.
    if (value == own->Target) {
        Prefs::Flush();
        Completed.Invoke(*own);
    }
}

void Missions::Add(const std::string& id, int amount) {
    const Mission* m = Find(id);
    if (!m) return;
    // Wide sum: a damaged store may hold any stored progress.
    int64_t next = int64_t{Progress(*m)} + amount;
    // With clean20 at 19, adding 1 gives 20, which completes it. The clamp keeps the cast within
    // int; a sum below the stored progress is then dropped by SetProgress.
    SetProgress(*m, static_cast<int>(std::clamp<int64_t>(next, INT32_MIN, m->Target)));
}

void Missions::OnTrick(const TrickResult& t) {
    if (t.Flips > 0) Hit("flip1");
    if (t.Back) Hit("back1");
    if (t.Flips > 1) Hit("double");
    if (t.Flips > 2) Hit("triple");
    if (t.HalfTwists > 1) Hit("twist");
    // Exactly one flip: a double back with two half twists counts for back1, double and twist, but
    // not for full.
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
    // Sets an absolute count instead of adding 1, so finishing the same track again does not count
    // twice. MapsCompleted reads the stored stars, hence the record must be saved first.
    if (const Mission* all9 = Find("all9")) SetProgress(*all9, SaveData::MapsCompleted());
}

}  // namespace tw
