#include "engine/render/Quality.h"

#include <algorithm>
#include <cmath>

namespace tw {

// Multisampling is the first to go (it nearly halves the frame where pixels are the cost),
// then pixels, shadow texels and shadow redraws together.
const std::array<QualityLevel, Quality::Count> Quality::Levels = {{
    {1.0f, 4, false, 4, 2048, 1, 1.0f, 1.0f},
    {1.0f, 1, true, 4, 2048, 1, 1.0f, 0.6f},
    {0.75f, 1, true, 4, 1536, 2, 0.75f, 0.38f},
    {0.6f, 1, true, 8, 1024, 2, 0.6f, 0.27f},
    {0.5f, 1, true, 8, 1024, 3, 0.5f, 0.21f},
}};

QualityController::QualityController(int start, Config config)
    : cfg(config), level(std::clamp(start, 0, Quality::Count - 1)) {}

void QualityController::Change(int to, double now) {
    if (to > level) {
        double& wait = retryWait[static_cast<size_t>(level)];
        wait = wait > 0 ? wait * 2 : cfg.RetryAfter;
        retryAt[static_cast<size_t>(level)] = now + wait;
    }
    leaving = to > level ? average : 0;
    level = to;
    lastChange = now;
    since = now;
    overSince = underSince = -1;
    primed = false;
}

int QualityController::Feed(double frameSeconds, double now) {
    if (!std::isfinite(frameSeconds) || frameSeconds < 0) return level;
    if (!started) {
        started = true;
        since = now;
        // The first change may come as soon as one would be allowed after a change.
        lastChange = now - cfg.MinInterval;
        lastFeed = now;
    }
    // A lone long frame (a shader built, the window moved) counts as a few slow ones, not as
    // the seconds it took.
    double sample = std::min(frameSeconds, 4 * cfg.Budget);
    // Weighted by the real time the frame stood for: frames far shorter than the screen's
    // pace must not slow the average down.
    double span = std::clamp(now - lastFeed, 0.0, 2 * cfg.Budget);
    lastFeed = now;
    if (!primed) {
        average = sample;
        primed = true;
    } else {
        double a = 1 - std::exp(-span / std::max(cfg.Smoothing, 1e-6));
        average += (sample - average) * a;
    }
    // The first moments after a change still carry the old level's frames.
    if (now - since < cfg.Smoothing * 2) return level;
    if (leaving > 0) {
        // The first settled average after a step down: how much the step saved.
        ratio[static_cast<size_t>(level)] = leaving / std::max(average, 1e-9);
        leaving = 0;
    }

    if (average > cfg.Budget * cfg.Over) {
        if (overSince < 0) overSince = now;
    } else {
        overSince = -1;
    }
    if (average < cfg.Budget * (cfg.Paced ? cfg.Keeps : cfg.Under)) {
        if (underSince < 0) underSince = now;
    } else {
        underSince = -1;
    }
    if (now - lastChange < cfg.MinInterval) return level;

    if (overSince >= 0 && now - overSince >= cfg.DownHold && level < Quality::Count - 1) {
        Change(level + 1, now);
    } else if (underSince >= 0 && now - underSince >= cfg.UpHold && level > 0 && cfg.Paced) {
        if (now >= retryAt[static_cast<size_t>(level - 1)]) Change(level - 1, now);
    } else if (underSince >= 0 && now - underSince >= cfg.UpHold && level > 0) {
        // What the better level would cost now, by what the step down to here saved.
        double r = ratio[static_cast<size_t>(level)];
        if (r <= 0)
            r = Quality::Levels[static_cast<size_t>(level - 1)].Cost /
                std::max(Quality::Levels[static_cast<size_t>(level)].Cost, 1e-3f);
        double predicted = average * r;
        if (predicted < cfg.Budget) {
            Change(level - 1, now);
        } else {
            underSince = now;  // look again after another hold
        }
    }
    return level;
}

}  // namespace tw
