/*
 * Pairs a texture with the rectangle of it to show. The other creators lead to create(), which
 * takes the reference that the destructor gives back, so the texture lives at least as long as the
 * frame.
 */
#include "engine/SpriteFrame.h"

#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect)
{
    if (!texture)
        return nullptr;
    auto* frame = new SpriteFrame();
    assignRetained(frame->m_texture, texture);
    frame->m_rect = rect;
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture)
{
    if (!texture)
        return nullptr;
    return create(texture, Rect(Vec2(), texture->getContentSize()));
}

SpriteFrame* SpriteFrame::createWithFile(const std::string& filename)
{
    // A failed load passes null on, and createWithTexture() answers with null.
    return createWithTexture(TextureCache::getInstance()->addImage(filename));
}

SpriteFrame::~SpriteFrame()
{
    releaseAndClear(m_texture);
}

} // namespace engine
