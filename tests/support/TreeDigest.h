#pragma once
// A text digest of an object tree: one line per object (depth first) with its name, world
// pose, scale, material colours and the game components on it, numbers rounded to 1e-4.
// Two builds that should be identical give identical digests; a difference names the object.
#include <string>

namespace tw {

class Object;

struct DigestOptions {
    /// Leave out the rotation of objects that carry a Spin (decorations meant to differ).
    bool SkipSpinningRotations = false;
};

std::string TreeDigest(const Object* root, DigestOptions options = {});

/// The first line where two digests differ, with its number, or "" when they are equal.
std::string FirstDifference(const std::string& a, const std::string& b);

}  // namespace tw
