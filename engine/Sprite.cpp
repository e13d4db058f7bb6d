/*
 * Keeps one textured quad for a node and draws it. The create functions lead to initWithTexture(),
 * which retains the texture and sets the rectangle; later setters change one input and rebuild
 * m_quad in node space through updateQuad(). draw() leaves that cached quad as it is and sends the
 * backend a copy moved to world space.
 */
#include "engine/Sprite.h"

#include "engine/QuadGeometry.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

Rect wholeTexture(const Texture2D* texture)
{
    return texture ? Rect(Vec2(), texture->getContentSize()) : Rect();
}

} // namespace

Sprite* Sprite::create()
{
    return createWithTexture(nullptr, Rect());
}

Sprite* Sprite::create(const std::string& filename)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    return texture ? createWithTexture(texture) : nullptr;
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    return texture ? createWithTexture(texture, rect) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    return texture ? createWithTexture(texture, wholeTexture(texture)) : nullptr;
}

// Unlike the overload without a rectangle, this one accepts a null texture, which is how create()
// makes an empty sprite.
Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect)
{
    auto* sprite = new Sprite();
    return autoreleaseIf(sprite, sprite->initWithTexture(texture, rect));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    return frame ? createWithTexture(frame->getTexture(), frame->getRect()) : nullptr;
}

Sprite::~Sprite()
{
    releaseAndClear(m_texture);
}

bool Sprite::init()
{
    return initWithTexture(nullptr, Rect());
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect)
{
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE());
    assignRetained(m_texture, texture);
    // Comes after the texture is assigned, because it builds the first quad from m_texture.
    setTextureRect(rect);
    return true;
}

void Sprite::setTexture(Texture2D* texture)
{
    assignRetained(m_texture, texture);
    // Only a rectangle with neither width nor height counts as unset. A kept rectangle still needs
    // a new quad, since the new texture may have another size.
    if (m_rect.size.width <= 0.0f && m_rect.size.height <= 0.0f)
        setTextureRect(wholeTexture(texture));
    else
        updateQuad();
}

void Sprite::setTextureRect(const Rect& rect)
{
    m_rect = rect;
    setContentSize(rect.size);
    updateQuad();
}

void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    if (!frame)
        return;
    // Assigned directly because setTexture() would first build a quad from the old rectangle.
    assignRetained(m_texture, frame->getTexture());
    setTextureRect(frame->getRect());
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const
{
    // Textures are compared by pointer, so equal pictures in two texture objects do not match.
    return frame && frame->getTexture() == m_texture && frame->getRect() == m_rect;
}

void Sprite::setFlipX(bool flip)
{
    m_flipX = flip;
    updateQuad();
}

void Sprite::setFlipY(bool flip)
{
    m_flipY = flip;
    updateQuad();
}

void Sprite::setColor(const Color3B& color)
{
    Node::setColor(color);
    updateQuad();
}

void Sprite::setOpacity(uint8_t opacity)
{
    Node::setOpacity(opacity);
    updateQuad();
}

void Sprite::updateQuad()
{
    Size textureSize = m_texture ? m_texture->getContentSize() : Size();
    // The first rectangle places the quad, the second picks the texels: a 64 by 48 rectangle at
    // (32, 16) still gives a quad from (0, 0) to (64, 48).
    m_quad =
        detail::makeQuad(Rect(Vec2(), m_rect.size), m_rect, textureSize, m_flipX, m_flipY, Color4B(m_color, m_opacity));
}

void Sprite::draw(RenderBackend& backend, const AffineTransform& nodeToWorld)
{
    if (!m_texture)
        return;
    // Ancestors may cascade colour and opacity, so the colour is taken now.
    Quad world = detail::transformQuad(m_quad, nodeToWorld, Color4B(getDisplayedColor(), getDisplayedOpacity()));
    // The backend receives a pointer to a local quad, which is gone once draw() returns.
    backend.drawQuads(m_texture, &world, 1, m_blendMode);
}

} // namespace engine
