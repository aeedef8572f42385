/*
 * Maps each setting and record to a key of the preferences store. Setters write what they are
 * given and flush at once, except SetUnlocked, which leaves the flush to Record; range checks
 * happen on reading. Record is the entry point after a run and updates best, stars and unlocks
 * together. The totals are summed anew from the per-track keys on each call, with the claimed
 * mission rewards coming from Missions.
 */
#include "game/progress/SaveData.h"

#include "engine/platform/Prefs.h"
#include "game/progress/Missions.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace tw {
namespace {

// These names are the save format: after a rename the old value is no longer found and the default
// applies.
constexpr const char* UnlockedKey = "tw_unlocked";
constexpr const char* SoundKey = "tw_sound";
constexpr const char* VibrationKey = "tw_vibro";
constexpr const char* ShadowsKey = "tw_shadows";
constexpr const char* PostEffectsKey = "tw_postfx";
constexpr const char* BrightnessKey = "tw_bright";
constexpr const char* QualityKey = "tw_quality";
constexpr const char* LanguageKey = "tw_lang";
constexpr const char* GravityKey = "tw_grav";
constexpr const char* SlowKey = "tw_slow";
constexpr const char* TutorialKey = "tw_tutorial";
constexpr const char* FreeBestKey = "tw_free_best";
constexpr const char* GhostKey = "tw_ghost";

std::string BestKey(int map) {
    return "tw_best_" + std::to_string(map);
}
std::string StarsKey(int map) {
    return "tw_stars_" + std::to_string(map);
}
std::string SkinKey(SkinSlot slot) {
    // The slot's number is part of the key, so renumbering SkinSlot would hand saved choices to
    // other slots.
    return "tw_skin_" + std::to_string(static_cast<int>(slot));
}

bool GetBool(const char* key, bool def) {
    return Prefs::GetInt(key, def ? 1 : 0) == 1;
}

void SetFlushed(const char* key, int value) {
    Prefs::SetInt(key, value);
    Prefs::Flush();
}

int GetIndex(const char* key, int def, int count) {
    // With count 3 a stored 7 reads as 2 and a stored -4 as 0. count must be at least 1, since
    // std::clamp needs its upper bound not below the lower.
    return std::clamp(Prefs::GetInt(key, def), 0, count - 1);
}

// Stored star counts are taken as they are; a damaged store must not overflow the sum.
int Saturate(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max()));
}

}  // namespace

int SaveData::Unlocked() {
    // A stored 0 reads as 1, so the first track stays open; a stored 50 reads as 9.
    return std::clamp(Prefs::GetInt(UnlockedKey, 1), 1, CampaignMaps);
}
void SaveData::SetUnlocked(int v) {
    Prefs::SetInt(UnlockedKey, v);
}

bool SaveData::Sound() {
    return GetBool(SoundKey, true);
}
void SaveData::SetSound(bool on) {
    SetFlushed(SoundKey, on);
}
bool SaveData::Ghost() {
    return GetBool(GhostKey, true);
}
void SaveData::SetGhost(bool on) {
    SetFlushed(GhostKey, on);
}
bool SaveData::Vibration() {
    return GetBool(VibrationKey, true);
}
void SaveData::SetVibration(bool on) {
    SetFlushed(VibrationKey, on);
}
bool SaveData::Shadows() {
    return GetBool(ShadowsKey, true);
}
void SaveData::SetShadows(bool on) {
    SetFlushed(ShadowsKey, on);
}
bool SaveData::PostEffects() {
    return GetBool(PostEffectsKey, true);
}
void SaveData::SetPostEffects(bool on) {
    SetFlushed(PostEffectsKey, on);
}
bool SaveData::TutorialDone() {
    return GetBool(TutorialKey, false);
}
void SaveData::SetTutorialDone(bool done) {
    SetFlushed(TutorialKey, done);
}

int SaveData::BrightnessIndex() {
    // The default index 1 is the 0.85 level. Brightness() indexes its array with this result
    // unchecked and relies on the clamp.
    return GetIndex(BrightnessKey, 1, static_cast<int>(BrightnessLevels.size()));
}
void SaveData::SetBrightnessIndex(int i) {
    SetFlushed(BrightnessKey, i);
}
int SaveData::QualityIndex() {
    return GetIndex(QualityKey, QualityAuto, QualityChoiceCount);
}
void SaveData::SetQualityIndex(int i) {
    SetFlushed(QualityKey, i);
}
Lang SaveData::Language() {
    return static_cast<Lang>(GetIndex(LanguageKey, static_cast<int>(Lang::Ru), LangCount));
}
void SaveData::SetLanguage(Lang lang) {
    SetFlushed(LanguageKey, static_cast<int>(lang));
}
void SaveData::ChooseFirstLanguage(const std::vector<std::string>& preferred) {
    // Asks for the key and not the value, because Language() returns Russian both when it was
    // chosen and when nothing is saved.
    if (Prefs::HasKey(LanguageKey)) return;
    SetLanguage(Texts::FromPreferred(preferred));
}
int SaveData::GravityIndex() {
    return GetIndex(GravityKey, 0, GravityLevelCount);
}
void SaveData::SetGravityIndex(int i) {
    SetFlushed(GravityKey, i);
}
int SaveData::SlowIndex() {
    return GetIndex(SlowKey, 0, SlowLevelCount);
}
void SaveData::SetSlowIndex(int i) {
    SetFlushed(SlowKey, i);
}

int SaveData::Best(int map) {
    return Prefs::GetInt(BestKey(map), 0);
}
int SaveData::Stars(int map) {
    return Prefs::GetInt(StarsKey(map), 0);
}
int SaveData::FreeBest() {
    return Prefs::GetInt(FreeBestKey, 0);
}
void SaveData::SetFreeBest(int score) {
    SetFlushed(FreeBestKey, score);
}

bool SaveData::Record(int map, int score, int stars) {
    // Read before the write below, as the return value compares against the old best. An equal
    // score is not a new best.
    int previous = Best(map);
    if (score > previous) Prefs::SetInt(BestKey(map), score);
    if (Stars(map) < stars) Prefs::SetInt(StarsKey(map), stars);
    // Track indices start at 0 while Unlocked is a count: finishing track 0 opens track 1, which
    // makes the count 2. For track 8 the sum 10 is cut to 9. Free mode and the tutorial (9 and 10)
    // open nothing.
    if (map <= CampaignMaps - 1 && Unlocked() < map + 2)
        SetUnlocked(std::min(map + 2, CampaignMaps));
    Prefs::Flush();
    return score > previous;
}

int SaveData::MapStars() {
    int64_t sum = 0;
    for (int i = 0; i < CampaignMaps; ++i) sum += Stars(i);
    return Saturate(sum);
}

int SaveData::MapsCompleted() {
    int n = 0;
    // The comparison adds 1 or 0, so a negative stored count is not a completed track.
    for (int i = 0; i < CampaignMaps; ++i) n += Stars(i) > 0;
    return n;
}

int SaveData::TotalStars() {
    // Widened again because MapStars may already sit at the int limit.
    return Saturate(int64_t{MapStars()} + int64_t{Missions::ClaimedStars()});
}

int SaveData::GetSkin(SkinSlot slot) {
    // Returned unclamped; Skins::Pick fits it to the slot's table.
    return Prefs::GetInt(SkinKey(slot), 0);
}
void SaveData::SetSkin(SkinSlot slot, int index) {
    SetFlushed(SkinKey(slot).c_str(), index);
}

}  // namespace tw
