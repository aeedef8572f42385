// The trick recipes of the help screen, played as it tells them: each line, with a person's
// timing (every press and release up to 40 ms early or late), gives the name it promises.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/game/athlete/AthleteScenario.h"

namespace tw {
namespace {

// One control held from t0 to t1, seconds after the bounce.
struct Hold1 {
    Ctl c;
    float t0, t1;
};

class AthleteRecipeTest : public AthleteScenario {
protected:
    // Dropped onto a wide trampoline, the athlete flies about 1.6 s off its first bounce;
    // the recipe is played in that flight, which the next bounce judges.
    std::string Fly(const std::vector<Hold1>& recipe) {
        Tricks.clear();
        Bounces.clear();
        Popups.clear();
        NewLevel(Vec3(0, 4.6f, 0));
        Block(-50, 70, 0, SurfaceKind::Ground);
        Tramp(0, 0.6f, 24, 9, 16);
        Start(true);
        EXPECT_TRUE(UntilBounce());
        const size_t bounces = Bounces.size();
        std::vector<bool> on(recipe.size(), false);
        for (float t = 0; t < 4 && Bounces.size() == bounces; t += FrameDt) {
            for (size_t i = 0; i < recipe.size(); ++i) {
                bool want = t >= recipe[i].t0 && t < recipe[i].t1;
                if (want == on[i]) continue;
                if (want)
                    Hold(recipe[i].c);
                else
                    Release(recipe[i].c);
                on[i] = want;
            }
            Step();
        }
        for (size_t i = 0; i < recipe.size(); ++i)
            if (on[i]) Release(recipe[i].c);
        if (Bounces.size() == bounces) return "(no bounce)";
        if (SawPopup("КРИВО!")) return "(sloppy)";
        return Tricks.empty() ? "(no trick)" : Tricks.back();
    }
};

struct Recipe {
    const char* line;  // what the help says
    std::vector<Hold1> holds;
    const char* name;
};

TEST_F(AthleteRecipeTest, EveryHelpRecipeGivesItsNameAtAPersonsTiming) {
    const Recipe recipes[] = {
        {"ГРУППИРОВКА — в воздухе крутит сальто вперёд",
         {{Ctl::Tuck, 0.1f, 0.6f}},
         "Сальто вперёд"},
        {"ПРОГИБ — в воздухе крутит сальто назад", {{Ctl::Arch, 0.1f, 0.65f}}, "Сальто назад"},
        {"Сальто + винт = «Барани»",
         {{Ctl::Tuck, 0.1f, 0.6f}, {Ctl::Twist, 0.3f, 0.45f}},
         "Барани"},
        {"Сальто + винт = «Фулл»", {{Ctl::Arch, 0.1f, 0.65f}, {Ctl::Twist, 0.3f, 0.65f}}, "Фулл"},
        {"ХВАТ — в воздухе «звёздочка»", {{Ctl::Grab, 0.1f, 0.6f}}, "Звёздочка"},
        {"ГРУППИРОВКА + ПРЯМОЕ = сальто согнувшись",
         {{Ctl::Tuck, 0.1f, 0.6f}, {Ctl::Straight, 0.1f, 0.6f}},
         "Сальто вперёд согнувшись"},
        {"только ПРЯМОЕ во вращении = прогнувшись (вперёд)",
         {{Ctl::Tuck, 0.1f, 0.55f}, {Ctl::Straight, 0.55f, 1.1f}},
         "Сальто вперёд прогнувшись"},
        {"только ПРЯМОЕ во вращении = прогнувшись (назад)",
         {{Ctl::Arch, 0.1f, 0.6f}, {Ctl::Straight, 0.6f, 1.1f}},
         "Сальто назад прогнувшись"},
    };
    // Every edge of the recipe moved by -40, 0 or +40 ms, one edge at a time, and all of them
    // together both ways.
    for (const Recipe& r : recipes) {
        SCOPED_TRACE(r.line);
        const int edges = static_cast<int>(r.holds.size()) * 2;
        std::vector<std::vector<float>> shifts = {std::vector<float>(edges, 0.0f),
                                                  std::vector<float>(edges, -0.04f),
                                                  std::vector<float>(edges, 0.04f)};
        for (int e = 0; e < edges; ++e)
            for (float d : {-0.04f, 0.04f}) {
                std::vector<float> s(edges, 0.0f);
                s[e] = d;
                shifts.push_back(s);
            }
        for (const auto& s : shifts) {
            std::vector<Hold1> h = r.holds;
            std::ostringstream what;
            for (size_t i = 0; i < h.size(); ++i) {
                h[i].t0 += s[2 * i];
                h[i].t1 += s[2 * i + 1];
                what << ' ' << h[i].t0 << '-' << h[i].t1;
            }
            EXPECT_EQ(Fly(h), r.name) << what.str();
        }
    }
}

}  // namespace
}  // namespace tw
