// A picture to show on a sprite: a texture and the rectangle of it to use.
#pragma once

#include "engine/Ref.h"
#include "engine/Types.h"

#include <string>

namespace engine {

class Texture2D;

class SpriteFrame : public Ref
{
public:
    // Autoreleased; retains `texture`. `rect` in texture pixels, origin top
    // left. Null when `texture` is null.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);
    // The whole texture; null when `texture` is null.
    static SpriteFrame* createWithTexture(Texture2D* texture);
    // The whole picture of `filename` through the texture cache; null when it cannot be loaded.
    static SpriteFrame* createWithFile(const std::string& filename);

    Texture2D* getTexture() const { return m_texture; }
    const Rect& getRect() const { return m_rect; }

private:
    SpriteFrame() = default;
    ~SpriteFrame() override;

    Texture2D* m_texture = nullptr;
    Rect m_rect;
};

} // namespace engine
