/*
 * Replaces non-finite samples once, at construction, so code that reads the const data later needs
 * no check of its own.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>
#include <utility>

namespace tw {

AudioClip::AudioClip(std::string n, std::vector<float> s)
    : name(std::move(n)), samples(std::move(s)) {
    for (float& v : samples)
        if (!std::isfinite(v)) v = 0.0f;
}

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, std::vector<float> samples) {
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples));
}

}  // namespace tw
