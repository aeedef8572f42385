#pragma once
// Short device vibration: the phone's vibrator, or a game controller that can rumble. The
// first device found is kept open; without one a request does nothing.
namespace tw {

class Haptics {
public:
    static constexpr float DefaultSeconds = 0.2f;
    static constexpr float DefaultStrength = 0.8f;

    /// Vibrates for seconds at strength 0..1. True when a device took the request.
    static bool Vibrate(float seconds = DefaultSeconds, float strength = DefaultStrength);
    /// Requests made since start, whether or not a device answered them.
    static int Requests() { return requests; }

private:
    static inline int requests = 0;
};

}  // namespace tw
