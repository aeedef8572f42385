#pragma once
// Four recoloured copies of the graphic's quads, offset to the corners by the effect
// distance, drawn beneath it.
#include "engine/ui/Shadow.h"

namespace tw {

class Outline : public Shadow {
public:
    void Modify(std::vector<UIVertex>& verts) const override;
};

}  // namespace tw
