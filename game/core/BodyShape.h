#pragma once
// Body shapes the athlete can hold. A judged flight only carries Tuck, Pike or Layout as its
// position; the others describe the pose of the moment.

namespace tw {

enum class BodyShape : int {
    Relaxed = 0,
    Tuck = 1,
    Pike = 2,
    Layout = 3,
    Arch = 4,
    Star = 5,
};

}  // namespace tw
