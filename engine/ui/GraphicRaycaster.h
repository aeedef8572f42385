#pragma once
#include "engine/scene/Component.h"

namespace tw {

/// Marks a canvas whose graphics take pointer hits.
class GraphicRaycaster : public Component {};

}  // namespace tw
