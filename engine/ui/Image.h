#pragma once
// A rectangle filled with a colour, optionally textured by a sprite: stretched over the
// rectangle (simple) or nine-sliced (the sprite's border kept at its size, the middle
// stretched), optionally keeping the sprite's aspect.
#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace tw {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced };

    const std::shared_ptr<Sprite>& GetSprite() const { return sprite; }
    void SetSprite(std::shared_ptr<Sprite> s);
    Type GetType() const { return type; }
    void SetType(Type t);
    bool PreserveAspect() const { return preserveAspect; }
    void SetPreserveAspect(bool on);

    const std::shared_ptr<Texture2D>& MainTexture() const override;
    void Populate(std::vector<UIVertex>& out, const UIRect& rect, float pixelScale) override;

private:
    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    bool preserveAspect = false;
};

}  // namespace tw
