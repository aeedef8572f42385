#pragma once
// One track of the catalogue: texts, world look, gravity, kind and star thresholds.
// Index positions are identities (saved records, unlocks, missions and the builder use them).
#include <array>
#include <string>

#include "engine/scene/Math.h"

namespace tw {

struct MapInfo {
    static constexpr int CampaignCount = 9;  // indices 0..8
    static constexpr int FreeIndex = 9;
    static constexpr int TutorialIndex = 10;

    std::string Name;
    std::string Desc;
    /// Shown when the track starts; may hold a line break.
    std::string Hint;
    /// Sky top colour, camera background.
    Color Sky;
    /// Sky horizon colour, fog colour.
    Color Horizon;
    /// Base of the three ambient light colours.
    Color Ambient;
    Color SunColor;
    /// Bars, details and the track card.
    Color Accent;
    /// Ground; also darkens the sky bottom.
    Color GroundColor;
    /// Colour grading tint, used only when its alpha > 0.
    Color Grade{1, 1, 1, 0};
    float SunIntensity = 1.1f;
    /// Sun direction as Euler degrees.
    Vec3 SunEuler{50, -30, 0};
    float FogStart = 35;
    float FogEnd = 120;
    float GravityScale = 1;
    bool Night = false;
    bool Space = false;
    bool IsFree = false;
    bool IsTutorial = false;
    int Star2 = 0;
    int Star3 = 0;

    /// 3 from Star3 up, else 1 below Star2, else 2: a finished track earns at least one star.
    int StarsFor(int score) const;

    /// The built-in name, description and hint of track index in the language shown now.
    static void SetBuiltInTexts(MapInfo& m, int index);

    /// The catalogue, built in index order on first use and never replaced; the remote
    /// configuration edits records in place.
    static std::array<MapInfo, 11>& All();
};

}  // namespace tw
