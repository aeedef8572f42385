#pragma once
// The six logical controls of the athlete; values index InputState's arrays.

namespace tw {

enum class Ctl : int {
    Tuck = 0,      // tucked shape; with Straight the piked shape; standing: forward jump
    Arch = 1,      // arched shape; standing: backward jump
    Straight = 2,  // straight body, boosts the next bounce; standing: high jump
    Twist = 3,     // twist about the long axis; standing: nearly vertical jump
    Grab = 4,      // catch a bar in reach; away from bars the star shape
    Reset = 5,     // back to the start of the track
    Count = 6
};

}  // namespace tw
