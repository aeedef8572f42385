// The HUD over the track: every committed script played at the shapes of screen from 4:3 to
// 21:9, the athlete and the finish projected to the screen every frame and intersected with
// the HUD's hint and hold controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Script.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/File.h"
#include "engine/platform/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/athlete/PlayerController.h"
#include "game/athlete/PlayerState.h"
#include "game/core/Ctl.h"
#include "game/progress/SaveData.h"
#include "game/run/GameManager.h"
#include "game/ui/HoldButton.h"
#include "game/ui/UIManager.h"
#include "game/world/Level.h"
#include "game/world/Surface.h"
#include "tests/support/GameSession.h"

namespace tw {
namespace {

struct Shape {
    const char* name;
    int w, h;
};

// "Covers": a HUD element's rectangle on screen and the thing's projected box share more
// than Touch pixels in both directions, while the element is drawn at half its full opacity
// or more (the hint fading out, a control gone see-through, let the track show).
constexpr float Touch = 2.0f;

bool Overlap(const UIRect& a, const UIRect& b) {
    return std::min(a.XMax(), b.XMax()) - std::max(a.X, b.X) > Touch &&
           std::min(a.YMax(), b.YMax()) - std::max(a.Y, b.Y) > Touch;
}

// A world box projected to screen pixels (origin bottom-left); false when behind the camera.
bool Project(const Mat4& view, const Shape& sh, const Bounds& b, UIRect& out) {
    Vec2 lo(1e9f), hi(-1e9f);
    for (int i = 0; i < 8; ++i) {
        const Vec3 p((i & 1) ? b.Max.x : b.Min.x, (i & 2) ? b.Max.y : b.Min.y,
                     (i & 4) ? b.Max.z : b.Min.z);
        const Vec4 c = view * Vec4(p, 1.0f);
        if (c.w <= 0) return false;
        const Vec2 px((c.x / c.w * 0.5f + 0.5f) * sh.w, (c.y / c.w * 0.5f + 0.5f) * sh.h);
        lo = glm::min(lo, px);
        hi = glm::max(hi, px);
    }
    out = UIRect::MinMax(lo, hi);
    return true;
}

// The athlete: the union of his body parts' drawn boxes.
Bounds AthleteBounds(const PlayerController& p) {
    Bounds all;
    bool any = false;
    for (const RigidBody* rb : p.Parts()) {
        std::vector<Renderer*> rs;
        rb->GetObject()->GetAllInChildren<Renderer>(rs);
        for (const Renderer* r : rs) {
            const Bounds b = r->WorldBounds();
            if (!any) all = b;
            all.Encapsulate(b.Min);
            all.Encapsulate(b.Max);
            any = true;
        }
    }
    return all;
}

// The finish's landing deck: the top half metre of every finish surface's box.
std::vector<Bounds> FinishDecks() {
    std::vector<Bounds> out;
    Level* level = Level::Current();
    if (!level) return out;
    std::vector<Surface*> surfaces;
    level->GetObject()->GetAllInChildren<Surface>(surfaces);
    for (const Surface* s : surfaces) {
        if (s->Kind != SurfaceKind::Finish) continue;
        std::vector<Renderer*> rs;
        s->GetObject()->GetAllInChildren<Renderer>(rs);
        for (const Renderer* r : rs) {
            Bounds b = r->WorldBounds();
            b.Min.y = std::max(b.Min.y, b.Max.y - 0.5f);
            out.push_back(b);
        }
    }
    return out;
}

float Opacity(const RectTransform* rt) {
    const auto* g = rt->GetObject()->Get<CanvasGroup>();
    return g ? g->Alpha : 1.0f;
}

class HudCover : public ::testing::TestWithParam<Shape> {};

TEST_P(HudCover, NeitherHintNorControlsCoverTheAthleteOrWhereHeLands) {
    const Shape sh = GetParam();
    std::string report;
    for (int track = 0; track <= 8; ++track) {
        GameSession s(sh.w, sh.h);
        SaveData::SetTutorialDone(true);
        s.Game().StartMap(track);
        s.Frame();
        Camera* cam = Camera::Main();
        ASSERT_TRUE(cam);
        cam->SetPixelSize(sh.w, sh.h);  // headless: nothing renders, so nothing sets it
        ScriptPlayer script = TrackScript(track);

        RectTransform* hud = s.UI().Screen("HUD");
        const RectTransform* hint = GameSession::Find(hud, "HintBg");
        ASSERT_TRUE(hint);
        const Image* hintImg = hint->GetObject()->Get<Image>();
        std::vector<const RectTransform*> controls;
        for (int c = 0; c < 6; ++c)
            controls.push_back(RectTransform::Of(s.UI().Hold(static_cast<Ctl>(c))->GetObject()));

        // The controls keep to the outer quarter of the screen on their side.
        s.Frame();
        for (const RectTransform* c : controls) {
            const UIRect r = c->ScreenRect();
            EXPECT_TRUE(r.XMax() <= 0.25f * sh.w || r.X >= 0.75f * sh.w)
                << c->GetObject()->name << " reaches into the middle: " << r.X << ".." << r.XMax();
        }
        int bounces = 0;
        const int token = PlayerController::Bounced.Add([&](bool) { ++bounces; });
        struct Seen {
            int flight;  // bounces before this airborne frame; -1 when not airborne
            Mat4 view;
            std::vector<std::pair<std::string, UIRect>> shown;
        };
        std::vector<Seen> seen;
        int athleteHits = 0;
        std::string athleteFirst;
        const double start = Time::GameTime;
        for (int i = 0; i < 60 * 60 && s.Game().State == GameState::Playing; ++i) {
            script.Feed(Time::GameTime - start);
            s.Frame();
            const PlayerController* p = s.Game().Player;
            if (!p || s.Game().State != GameState::Playing) break;
            Seen f{p->State() == PlayerState::Airborne ? bounces : -1,
                   cam->ProjectionMatrix() * cam->WorldToCameraMatrix(),
                   {}};
            if (s.Visible(hint) && hintImg->GetColor().a >= 0.25f)
                f.shown.push_back({"the hint", hint->ScreenRect()});
            for (const RectTransform* c : controls)
                if (s.Visible(c) && Opacity(c) >= 0.5f)
                    f.shown.push_back({c->GetObject()->name, c->ScreenRect()});
            UIRect a;
            if (Project(f.view, sh, AthleteBounds(*p), a))
                for (auto& [name, r] : f.shown)
                    if (Overlap(a, r) && athleteHits++ == 0)
                        athleteFirst = name + " at " + std::to_string(seen.size() / 60.0f) + " s";
            seen.push_back(std::move(f));
        }
        PlayerController::Bounced.Remove(token);
        ASSERT_TRUE(s.Game().Finished()) << "track " << track << " is finished by its script";
        ASSERT_TRUE(s.Game().Player);
        if (athleteHits > 0)
            report += "track " + std::to_string(track) + ": the athlete covered in " +
                      std::to_string(athleteHits) + " frames, first by " + athleteFirst + "\n";

        // Where he lands: the finish deck a metre either side of his feet at the finish.
        const float landX = s.Game().Player->FeetPos().x;
        std::vector<Bounds> spots;
        for (Bounds b : FinishDecks()) {
            b.Min.x = std::max(b.Min.x, landX - 1.0f);
            b.Max.x = std::min(b.Max.x, landX + 1.0f);
            if (b.Min.x < b.Max.x) spots.push_back(b);
        }
        ASSERT_FALSE(spots.empty()) << "track " << track << " ends on a finish deck";
        // The flight that lands there: the last stretch in the air after one bounce.
        size_t last = seen.size();
        while (last > 0 && seen[last - 1].flight < 0) --last;
        size_t first = last;
        while (first > 0 && seen[first - 1].flight == seen[last - 1].flight) --first;
        int spotHits = 0;
        std::string spotFirst;
        for (size_t k = first; k < last; ++k)
            for (const Bounds& b : spots) {
                UIRect r;
                if (!Project(seen[k].view, sh, b, r)) continue;
                for (auto& [name, e] : seen[k].shown)
                    if (Overlap(r, e) && spotHits++ == 0)
                        spotFirst =
                            name + " " + std::to_string((last - k) / 60.0f) + " s before landing";
            }
        if (spotHits > 0)
            report += "track " + std::to_string(track) + ": where he lands is covered in " +
                      std::to_string(spotHits) + " of the last flight's " +
                      std::to_string(last - first) + " frames, first by " + spotFirst + "\n";
    }
    EXPECT_TRUE(report.empty()) << sh.name << "\n" << report;
}

INSTANTIATE_TEST_SUITE_P(Shapes, HudCover,
                         ::testing::Values(Shape{"1024x768", 1024, 768},
                                           Shape{"1280x720", 1280, 720},
                                           Shape{"2340x1080", 2340, 1080},
                                           Shape{"2560x1080", 2560, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw
