#pragma once
// A named single-channel sound held in memory as float samples at 44100 Hz.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tw {

class AudioClip {
public:
    static constexpr int Frequency = 44100;

    /// Non-finite samples become silence: one NaN would poison every voice it is mixed with.
    AudioClip(std::string name, std::vector<float> samples);
    static std::shared_ptr<const AudioClip> Create(std::string name, std::vector<float> samples);

    const std::string& Name() const { return name; }
    const std::vector<float>& Samples() const { return samples; }
    /// Length in samples.
    size_t Length() const { return samples.size(); }
    double Seconds() const { return double(samples.size()) / Frequency; }

private:
    std::string name;
    std::vector<float> samples;
};

}  // namespace tw
