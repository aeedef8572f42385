#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/particles/ParticleSystem.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Quality.h"
#include "tests/engine/render/RenderFixture.h"

namespace tw::test {
namespace {

constexpr double Budget = 1.0 / 60.0;

TEST(QualityLevels, TheBestIsTheFullLookAndEachStepGivesUpMore) {
    const QualityLevel& best = Quality::Levels[Quality::Best];
    EXPECT_EQ(best, QualityLevel{}) << "a pipeline left alone draws at the best level";
    RenderPipeline fresh;
    EXPECT_EQ(fresh.GetQuality(), best);
    EXPECT_EQ(fresh.ShadowMapSize, 2048);
    EXPECT_EQ(best.RenderScale, 1.0f);
    EXPECT_EQ(best.Samples, 4);
    EXPECT_EQ(best.Samples, RenderSettings::AntiAliasing);
    EXPECT_FALSE(best.EdgeBlend);
    EXPECT_EQ(best.BloomDivisor, 4);
    EXPECT_EQ(best.ShadowInterval, 1);
    EXPECT_EQ(best.Particles, 1.0f);

    for (int i = 1; i < Quality::Count; ++i) {
        SCOPED_TRACE(i);
        const QualityLevel& a = Quality::Levels[static_cast<size_t>(i - 1)];
        const QualityLevel& b = Quality::Levels[static_cast<size_t>(i)];
        EXPECT_LE(b.RenderScale, a.RenderScale);
        EXPECT_LE(b.Samples, a.Samples);
        EXPECT_LE(b.ShadowMapSize, a.ShadowMapSize);
        EXPECT_GE(b.ShadowInterval, a.ShadowInterval);
        EXPECT_LE(b.Particles, a.Particles);
        EXPECT_LT(b.Cost, a.Cost) << "every step saves something";
        EXPECT_TRUE(b.Samples > 1 || b.EdgeBlend) << "edges stay smoothed one way or the other";
        EXPECT_GT(b.RenderScale, 0.0f);
    }
    // The cheapest level still draws a picture worth looking at.
    EXPECT_GE(Quality::Levels[Quality::Cheapest].RenderScale, 0.5f);
}

// Frame times for a load: seconds a frame takes at the best level (time into the run).
using Load = std::function<double(double t)>;

struct Outcome {
    std::vector<std::pair<double, int>> changes;  // when, to which level
    int final = 0;
};

// Feeds the controller frames whose time is the load scaled by each level's cost (the shape
// of a frame whose drawing dominates), optionally changed per frame by shape.
Outcome Drive(QualityController& c, double seconds, const Load& load,
              const std::function<double(double frame, long n)>& shape = nullptr) {
    Outcome out;
    double t = 0;
    long n = 0;
    int level = c.Level();
    while (t < seconds) {
        double frame = load(t) * Quality::Levels[static_cast<size_t>(level)].Cost;
        if (shape) frame = shape(frame, n);
        t += std::max(frame, Budget);  // the game waits out the rest of a 60th
        ++n;
        int next = c.Feed(frame, t);
        if (next != level) out.changes.push_back({t, next});
        level = next;
    }
    out.final = level;
    return out;
}

// The load at which the given level takes frame seconds.
double At(int level, double frame) {
    return frame / Quality::Levels[static_cast<size_t>(level)].Cost;
}

TEST(QualityController, LoadPatterns) {
    const int mid = Quality::Count / 2;
    // Spread from a fixed seed: the same noise every run.
    auto noisy = [](double amount) {
        return [amount, s = uint32_t{12345}](double frame, long) mutable {
            s = s * 1664525u + 1013904223u;
            double u = static_cast<double>(s >> 8) / static_cast<double>(1u << 24);
            return frame * (1 + amount * (2 * u - 1));
        };
    };
    struct Case {
        const char* name;
        int start;
        Load load;
        std::function<double(double, long)> shape;
        double seconds;
        size_t maxChanges;
        int final;
        // A change is due within this long after the given time.
        std::optional<std::pair<double, double>> reacts;
    };
    const std::vector<Case> cases = {
        {"a light load climbs to the best level", mid, [](double) { return 0.3 * Budget; }, nullptr,
         30, 2, Quality::Best, std::pair{0.0, 5.0}},
        {"a heavy load falls to the cheapest", mid, [](double) { return 20 * Budget; }, nullptr, 30,
         2, Quality::Cheapest, std::pair{0.0, 2.0}},
        {"just over budget steps down once", mid, [=](double) { return At(mid, 1.25 * Budget); },
         nullptr, 60, 1, mid + 1, std::nullopt},
        {"well under budget where the next step would not fit stays", mid,
         [=](double) { return At(mid, 0.68 * Budget); }, nullptr, 60, 0, mid, std::nullopt},
        {"in the band between the thresholds nothing changes", mid,
         [=](double) { return At(mid, 0.95 * Budget); }, nullptr, 60, 0, mid, std::nullopt},
        {"noise of a quarter either way changes nothing", mid,
         [=](double) { return At(mid, 0.9 * Budget); }, noisy(0.25), 60, 0, mid, std::nullopt},
        {"a lone long frame every ten seconds changes nothing", mid,
         [=](double) { return At(mid, 0.85 * Budget); },
         [](double frame, long n) { return n % 600 == 300 ? 0.9 : frame; }, 60, 0, mid,
         std::nullopt},
        {"a sudden heavy load steps down within two seconds", Quality::Best,
         [](double t) { return t < 20 ? 0.5 * Budget : 3 * Budget; }, nullptr, 40, 3, -1,
         std::pair{20.0, 2.0}},
        {"the load gone, the best level comes back", mid,
         [](double t) { return t < 15 ? 20 * Budget : 0.3 * Budget; }, nullptr, 60, 6,
         Quality::Best, std::pair{15.0, 5.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QualityController controller(c.start);
        Outcome o = Drive(controller, c.seconds, c.load, c.shape);
        EXPECT_LE(o.changes.size(), c.maxChanges);
        if (c.final >= 0) {
            EXPECT_EQ(o.final, c.final);
        }
        double last = -1e9;
        for (size_t i = 0; i < o.changes.size(); ++i) {
            EXPECT_GE(o.changes[i].first - last, 1.0) << "change " << i << " came too soon";
            last = o.changes[i].first;
        }
        if (c.reacts) {
            auto [from, within] = *c.reacts;
            bool reacted = false;
            for (auto& [when, to] : o.changes)
                reacted = reacted || (when > from && when <= from + within);
            EXPECT_TRUE(reacted) << "no change within " << within << " s after " << from;
        }
    }
}

// A level measured to save more than the guess said: stepping up to it once shows the frame
// over budget, and the controller keeps to the cheaper level from then on.
TEST(QualityController, ALevelThatProvedTooSlowIsNotTriedAgainUnderTheSameLoad) {
    const int mid = Quality::Count / 2;
    QualityController c(mid);
    // The level above costs 2.6 times this one, more than the guess.
    Load load = [](double) { return 0.0; };
    double t = 0;
    int level = mid;
    std::vector<int> seen;
    while (t < 90) {
        double frame = level == mid ? 0.5 * Budget : level < mid ? 1.3 * Budget : 0.3 * Budget;
        t += std::max(frame, Budget);
        int next = c.Feed(frame, t);
        if (next != level) seen.push_back(next);
        level = next;
    }
    EXPECT_LE(seen.size(), 2u) << "one look up and back, no more";
    EXPECT_EQ(level, mid);
}

// The browser shows drawing's cost only in the interval between frames, never under the
// display's pace: keeping the pace has to be enough to try a better level, and a better level
// that fails must be tried less and less often, so the frames over budget stay a small share.
TEST(QualityController, PacedByTheDisplayItClimbsFallsAndRarelyRetriesWhatFailed) {
    const int mid = Quality::Count / 2;
    struct Case {
        const char* name;
        Load load;
        double seconds;
        int final;
        size_t maxChanges;
        double maxShareOver;  // of the time, in frames over budget by a fifth
    };
    const std::vector<Case> cases = {
        {"a light load climbs to the best level", [](double) { return 0.3 * Budget; }, 30,
         Quality::Best, 2, 0.0},
        {"a heavy load falls to the cheapest", [](double) { return 20 * Budget; }, 30,
         Quality::Cheapest, 2, 1.0},
        // The level above takes 1.5 budgets: each look up costs a second or so.
        {"a load the middle level just keeps stays there",
         [=](double) { return At(mid, 0.95 * Budget); }, 300, mid, 10, 0.03},
        {"the load gone, the best level comes back",
         [](double t) { return t < 15 ? 20 * Budget : 0.3 * Budget; }, 60, Quality::Best, 6, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QualityController::Config config;
        config.Paced = true;
        QualityController controller(mid, config);
        double t = 0, over = 0;
        int level = mid;
        std::vector<double> changes;
        while (t < c.seconds) {
            const double drawn = c.load(t) * Quality::Levels[static_cast<size_t>(level)].Cost;
            const double interval = std::max(drawn, Budget);
            t += interval;
            if (interval > 1.2 * Budget) over += interval;
            const int next = controller.Feed(interval, t);
            if (next != level) changes.push_back(t);
            level = next;
        }
        EXPECT_EQ(level, c.final);
        EXPECT_LE(changes.size(), c.maxChanges);
        for (size_t i = 1; i < changes.size(); ++i)
            EXPECT_GE(changes[i] - changes[i - 1], 1.0) << "change " << i << " came too soon";
        EXPECT_LE(over / t, c.maxShareOver);
    }
}

TEST(QualityController, FramesThatAreNoTimesAreIgnored) {
    QualityController c(1);
    double t = 0;
    for (int i = 0; i < 600; ++i) {
        t += Budget;
        for (double bad : {std::nan(""), -1.0, std::numeric_limits<double>::infinity()})
            EXPECT_EQ(c.Feed(bad, t), 1);
        c.Feed(0.9 * Budget, t);
    }
    EXPECT_EQ(c.Level(), 1);
    EXPECT_NEAR(c.Average(), 0.9 * Budget, 1e-6);
}

// Records the size of the image it is given and passes it on.
class SourceSize : public ImageEffect {
public:
    void OnRenderImage(RenderTexture* src, RenderTexture* dst) override {
        width = src->Width();
        height = src->Height();
        Graphics::Blit(src, dst);
    }
    int width = 0, height = 0;
};

class QualityRender : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SharedWindow()) GTEST_SKIP() << "no GLES 3 context";
        RegisterGameShaders();
    }
    void TearDown() override { ParticleSystem::EmissionScale = 1.0f; }
};

TEST_F(QualityRender, TheBestLevelDrawsExactlyWhatAPipelineLeftAloneDraws) {
    World w;
    RenderTexture& frame = SharedWindow()->Frame();
    RenderPipeline plain, set;
    plain.Render(w.scene, frame);
    Pixels a = Read(frame);
    set.SetQuality(Quality::Levels[Quality::Cheapest]);
    set.Render(w.scene, frame);
    Pixels cheap = Read(frame);
    set.SetQuality(Quality::Levels[Quality::Best]);
    set.Render(w.scene, frame);
    Pixels b = Read(frame);
    EXPECT_EQ(a.rgba, b.rgba);
    EXPECT_NE(a.rgba, cheap.rgba) << "the cheapest level does draw differently";
    EXPECT_EQ(ParticleSystem::EmissionScale, 1.0f);
}

TEST_F(QualityRender, TheCheapest3DViewIsSmallerWhileTheInterfaceKeepsEveryPixel) {
    World w;
    SourceSize* probe = w.camera->GetObject()->Add<SourceSize>();
    RenderTexture& frame = SharedWindow()->Frame();
    const int fw = frame.Width(), fh = frame.Height();
    // The interface: a sharp-edged block from an odd column and row on.
    const int x0 = fw / 2 + 1, y0 = fh / 2 + 1;
    auto token = RenderPipeline::Overlay.Add([&](RenderTexture& target) {
        GraphicsDevice& d = GraphicsDevice::Current();
        EXPECT_EQ(&target, &frame);
        d.SetScissor({true, x0, y0, fw - x0, fh - y0});
        d.Clear(true, false, Color(1, 0, 1, 1));
        d.SetScissor({});
    });
    const int before = RenderTexture::TemporariesInUse();
    RenderPipeline pipeline;
    const QualityLevel& low = Quality::Levels[Quality::Cheapest];
    pipeline.SetQuality(low);
    EXPECT_EQ(ParticleSystem::EmissionScale, low.Particles);
    pipeline.Render(w.scene, frame);
    Pixels p = Read(frame);
    RenderPipeline::Overlay.Remove(token);

    auto [vw, vh] = RenderPipeline::ViewSize(low, fw, fh);
    EXPECT_EQ(probe->width, vw);
    EXPECT_EQ(probe->height, vh);
    EXPECT_LT(vw, fw);
    EXPECT_NEAR(static_cast<float>(vw) / static_cast<float>(vh),
                static_cast<float>(fw) / static_cast<float>(fh), 0.02f);
    // Points on the world keep mapping to the frame's pixels (where the interface aims).
    EXPECT_EQ(w.camera->PixelWidth(), fw);
    EXPECT_EQ(w.camera->PixelHeight(), fh);
    const Color magenta(1, 0, 1, 1);
    for (int y : {y0, y0 + 3, fh - 1}) {
        EXPECT_EQ(p.At(x0, y), magenta) << y;
        EXPECT_NE(p.At(x0 - 1, y), magenta) << "the column before the edge is the world's";
    }
    for (int x : {x0, fw - 1}) {
        EXPECT_EQ(p.At(x, y0), magenta) << x;
        EXPECT_NE(p.At(x, y0 - 1), magenta);
    }
    EXPECT_EQ(RenderTexture::TemporariesInUse(), before) << "every target was returned";
}

TEST_F(QualityRender, TheShadowMapIsKeptBetweenRedrawsOnlyWhileTheSunKeepsStill) {
    QualityLevel level = Quality::Levels[Quality::Best];
    level.ShadowInterval = 3;
    RenderTexture& frame = SharedWindow()->Frame();
    World w;
    RenderPipeline kept;
    kept.SetQuality(level);
    kept.Render(w.scene, frame);
    const int drawn = kept.LastStats().DrawCalls;
    kept.Render(w.scene, frame);
    EXPECT_LT(kept.LastStats().DrawCalls, drawn) << "the second frame reuses the map";
    EXPECT_EQ(kept.LastStats().ShadowCasters, 2);

    // The sun turns: the map is redrawn, the frame is the one a fresh pipeline draws.
    w.sun->GetObject()->SetEuler({50, 20, 0});
    kept.Render(w.scene, frame);
    Pixels turned = Read(frame);
    EXPECT_EQ(kept.LastStats().DrawCalls, drawn);
    RenderPipeline fresh;
    fresh.SetQuality(level);
    fresh.Render(w.scene, frame);
    EXPECT_EQ(Read(frame).rgba, turned.rgba);

    // Every third frame is drawn whole.
    kept.Render(w.scene, frame);
    kept.Render(w.scene, frame);
    kept.Render(w.scene, frame);
    EXPECT_EQ(kept.LastStats().DrawCalls, drawn);
}

}  // namespace
}  // namespace tw::test
