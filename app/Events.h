#pragma once
// The frame's SDL events into the engine's input: the one path real devices, tests and tools
// share.
#include "engine/scene/Math.h"

namespace tw {

/// Reads every waiting event for a drawing surface of the given size; true when one asked
/// the game to quit.
bool PumpEvents(Vec2 size);

}  // namespace tw
